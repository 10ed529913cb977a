#pragma once
// CPU-side geometry made by code (content/procedural) and drawn by the player.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextureData.h"

namespace pv {

struct MeshData {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // one per position
    std::vector<Vector2> uvs;       // one per position
    std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed world)
    std::vector<Color> colors;      // one per position, multiplied with the material's; empty: white
    std::vector<float> layers;      // one per position: texture array layer (merged batches); empty: none
    Vector3 boundsMin, boundsMax;
    // The texture the mesh's uvs were laid out for (a model's colour atlas), drawn when the
    // renderer's material has no main texture of its own; may be null.
    TexturePtr texture;
    // The same shape in fewer triangles, drawn where the full one would be a few pixels (far
    // away, the mini-map); null when the mesh has none.
    std::shared_ptr<const MeshData> far;
    // Bumped whenever the data changes so the renderer re-uploads it.
    uint32_t version = 1;
    void computeBounds();
};
using MeshPtr = std::shared_ptr<const MeshData>;

}  // namespace pv
