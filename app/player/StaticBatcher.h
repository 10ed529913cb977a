#pragma once
// Merges the meshes that stand still into a few large ones, per block of the city and material,
// so a frame draws a block's buildings, pavements, trees and lamps of one texture in one call.
// Nothing in the scene says what is static: a mesh counts as still once it has been drawn with the
// same mesh, pose and material for `settleFrames` frames in a row; one that moves again drops out
// of its batch (the batch is rebuilt without it) and is drawn on its own. Transparent meshes are
// never merged (they are drawn back to front). Merged vertices are in world space with the
// material's colour and texture scale baked in, so a batch draws with an identity model matrix.
// Plain CPU work: the renderer uploads the merged meshes through its GpuCache.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace pv {

// Where a texture lives in the renderer's texture arrays; array < 0: not in one (drawn on its own).
struct TextureSlot {
    int array = -1, layer = -1;
    float uvScaleX = 1, uvScaleY = 1;  // a texture repeated across its layer is sampled at this part of its uvs
};

struct StaticBatch {
    MeshPtr mesh;        // world space, colours baked; with a layer per vertex when in an array
    TexturePtr texture;  // may be null; the first member's when the batch samples an array
    int array = -1;      // the texture array its members' layers are in, or -1
    std::vector<TexturePtr> textures;  // the members' distinct textures (an array batch's layers)
    bool unlit = false, castShadows = true;
    int layer = 0;
    // Indices of the members that cast shadows, at the front of the index list (the shadow map
    // draws these only). An array batch holds lit and unlit, casting and non-casting members
    // alike: an unlit member's vertices carry layer -1 - its layer (lit whatever uUnlit says).
    size_t casterIndices = 0;
    // A near view draws indices [0, nearIndices): every member's full mesh. A far view draws
    // [farFirstIndex, end): the far version of the members that have one, the others as they are.
    size_t nearIndices = 0, farFirstIndex = 0;
    Vector3 center;  // bounding sphere, world space
    float radius = 0;
    Vector3 boundsMin, boundsMax;  // world space
    size_t members = 0;  // meshes merged into it
    // Its members are each larger than a block (streets across the city, the land under it all):
    // what lies on the ground, drawn after the blocks.
    bool spansBlocks = false;
};

class StaticBatcher {
  public:
    int settleFrames = 30;  // frames unchanged before a mesh is merged
    float blockSize = 64;   // metres: batches are culled per block of this size
    // Batches merged in one frame at most (0: no limit): what waits its turn is drawn loose, so
    // the merged copies of a whole city are not all made (and held beside the loose GL copies)
    // in one frame.
    int mergesPerFrame = 8;
    // Where each mesh's texture lives (see TextureArrays): meshes whose textures share an array
    // share a batch, each vertex with its layer, whatever their lighting and shadow casting. A
    // null texture may be placed too (a white layer). Unset: one batch per texture.
    std::function<TextureSlot(const TexturePtr&)> placeTexture;

    // Sorts this frame's meshes into batches and loose meshes. Batches whose members are the same
    // as last frame are kept as they were.
    void update(const std::vector<DrawMesh>& meshes);
    const std::vector<const StaticBatch*>& batches() const { return current_; }
    // Indices into the meshes given to update() of those drawn one by one.
    const std::vector<uint32_t>& loose() const { return loose_; }
    size_t batchCount() const { return current_.size(); }
    // Batches built since the start: stays flat while nothing moves in or out of them.
    int64_t rebuilds = 0;

    // The merge itself: every triangle of every member, transformed to world space. With
    // `slots` (one per member, all in one array) each vertex gets its member's layer.
    static StaticBatch merge(const std::vector<const DrawMesh*>& members,
                             const std::vector<TextureSlot>* slots = nullptr);

  private:
    struct Group {
        std::vector<const DrawMesh*> members;
        std::vector<TextureSlot> slots;  // per member
        uint64_t signature = 0;
    };
    void sortIntoGroups(const std::vector<DrawMesh>& meshes);
    void refreshBatches();
    struct Cached {
        StaticBatch batch;
        uint64_t signature = 0;
        int64_t lastUsed = 0;
    };
    // Pose hash -> frames it has been seen unchanged, up to the frame it was last seen. Updated
    // in place (a frame makes no map nodes once the scene stands); poses not seen lately are
    // dropped now and then.
    struct Still {
        int frames = 0;
        int64_t seen = -1;
    };
    std::unordered_map<uint64_t, Still> stillFor_;
    std::unordered_map<uint64_t, Group> groups_;                 // group key -> this frame's members
    std::unordered_map<uint64_t, Cached> cache_;
    std::vector<const StaticBatch*> current_;
    std::vector<uint32_t> loose_;
    const DrawMesh* first_ = nullptr;  // this frame's meshes, for the loose indices of waiting groups
    int64_t frame_ = 0;
};

}  // namespace pv
