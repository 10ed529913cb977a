#pragma once
// How a mesh's vertices and indices are laid out in its GL buffers: as small as they go without
// changing what is drawn. Positions and uvs stay 32-bit floats (world-space batches and tiled uvs
// need their range); normals are 16-bit signed normalised, colours 16-bit unsigned normalised when
// every channel is within 0..1, layers 16-bit integers when every layer is a whole number that
// fits (the driver turns each back into the float the shader reads, within 1/65535 of the
// original for the normalised ones and exactly for the layers); what does not fit keeps floats.
// Indices are 16-bit when every vertex is reachable by one (at most 65536 vertices).
// Plain CPU work, no GL calls: GpuCache uploads the result.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/MeshData.h"

namespace pv {

struct VertexAttribute {
    bool enabled = false;
    GLint size = 0;       // components
    GLenum type = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
    size_t offset = 0;    // bytes into a vertex
};

// Attribute locations: 0 position, 1 normal, 2 uv, 3 colour, 4 texture array layer.
struct PackedMesh {
    std::vector<uint8_t> vertices;  // `stride` bytes a vertex
    size_t stride = 0;
    VertexAttribute attributes[5];
    std::vector<uint8_t> indices;   // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT each, per indexType
    GLenum indexType = GL_UNSIGNED_INT;
    size_t indexCount = 0;
};

// The most vertices a mesh may have for 16-bit indices.
constexpr size_t kMaxShortIndexedVertices = 65536;

// Missing normals point up and missing uvs are zero; colours and layers are there only when the
// mesh has one per vertex. Triangles with an index past the vertices are dropped (they would read
// outside the buffer).
PackedMesh packMesh(const MeshData& m);

// What the driver reads back from a packed attribute, component `c` of vertex `v` (for tests).
float unpackComponent(const PackedMesh& p, int attribute, size_t v, int c);
uint32_t unpackIndex(const PackedMesh& p, size_t i);

}  // namespace pv
