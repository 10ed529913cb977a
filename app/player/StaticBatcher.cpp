#include "app/player/StaticBatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/player/CameraMath.h"

namespace pv {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t mixFloat(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return mix(h, bits);
}
uint64_t mixPointer(uint64_t h, const void* p) {
    return mix(h, uint64_t(reinterpret_cast<uintptr_t>(p)));
}

// True for a mesh larger than a block (a street across the city, the shore, the land under it all).
bool spansBlocks(const DrawMesh& m, float blockSize) {
    const MeshData& d = *m.mesh;
    return (d.boundsMax - d.boundsMin).magnitude() * maxScale(m.world) > blockSize;
}

// What a batch shares: texture (or texture array), lighting, shadow casting, layer and block.
// An array's batch holds lit and unlit, casting and non-casting members alike.
uint64_t groupKey(const DrawMesh& m, TextureSlot slot, float blockSize) {
    uint64_t h = slot.array >= 0 ? mix(1, uint64_t(slot.array))
                                 : mix(mixPointer(0, m.texture.get()), uint64_t(m.unlit) | uint64_t(m.castShadows) << 1);
    h = mix(h, uint64_t(uint32_t(m.layer)));
    // A mesh larger than a block (a street across the city, the shore) would make its block's
    // batch as large, drawn wherever any of it is in view: the large ones share a batch of their own.
    if (spansBlocks(m, blockSize)) return mix(h, 0x6c61726765ull);
    h = mix(h, uint64_t(int64_t(std::floor(m.world.m[12] / blockSize))));
    return mix(h, uint64_t(int64_t(std::floor(m.world.m[14] / blockSize))));
}

// Everything that changes what a mesh looks like: equal hashes in two frames mean it stood still.
uint64_t poseHash(const DrawMesh& m) {
    uint64_t h = mixPointer(0, m.mesh.get());
    h = mix(h, m.mesh->version);
    h = mixPointer(h, m.texture.get());
    if (m.texture) h = mix(h, m.texture->version);
    for (float f : m.world.m) h = mixFloat(h, f);
    for (float f : {m.color.r, m.color.g, m.color.b, m.color.a, m.textureScale.x, m.textureScale.y})
        h = mixFloat(h, f);
    h = mix(h, uint64_t(m.unlit) | uint64_t(m.castShadows) << 1);
    return mix(h, uint64_t(uint32_t(m.layer)));
}

bool castsShadow(const DrawMesh& m) { return m.castShadows && !m.unlit; }

bool mergeable(const DrawMesh& m) {
    return m.mesh && !m.mesh->positions.empty() && !m.mesh->indices.empty() && m.color.a >= 0.999f;
}

}  // namespace

StaticBatch StaticBatcher::merge(const std::vector<const DrawMesh*>& members,
                                 const std::vector<TextureSlot>* slots) {
    const bool layered = slots && slots->size() == members.size() && !slots->empty() && slots->front().array >= 0;
    auto out = std::make_shared<MeshData>();
    out->name = "static batch";
    // Index order: the full versions of casters with a far version (F), the other casters (C),
    // the members that cast no shadow (N), the far versions of F (K). The shadow map draws F C,
    // a near view F C N, a far view C N K: each one range.
    auto hasFar = [](const DrawMesh& m) { return castsShadow(m) && m.mesh->far && !m.mesh->far->indices.empty(); };
    size_t vertices = 0, indices = 0;
    for (const DrawMesh* m : members) {
        vertices += m->mesh->positions.size(), indices += m->mesh->indices.size();
        if (hasFar(*m)) vertices += m->mesh->far->positions.size(), indices += m->mesh->far->indices.size();
    }
    out->positions.reserve(vertices);
    out->normals.reserve(vertices);
    out->uvs.reserve(vertices);
    out->colors.reserve(vertices);
    out->indices.reserve(indices);
    if (layered) out->layers.reserve(vertices);
    StaticBatch b;
    std::vector<size_t> order(members.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto rank = [&](size_t k) { return hasFar(*members[k]) ? 0 : castsShadow(*members[k]) ? 1 : 2; };
    // Within each range the highest members first: walls and trees before the ground, a kerb
    // before the road it stands on, the road before the land under it. Seen from above the
    // ground, what is drawn later behind them fails the depth test before it is shaded, which a
    // software driver otherwise pays for twice on every pixel of the street.
    std::vector<float> top(members.size());
    for (size_t k = 0; k < members.size(); ++k) {
        const MeshData& m = *members[k]->mesh;
        float y = -std::numeric_limits<float>::infinity();
        for (int c = 0; c < 8; ++c) {
            const Vector3 corner{c & 1 ? m.boundsMax.x : m.boundsMin.x, c & 2 ? m.boundsMax.y : m.boundsMin.y,
                                 c & 4 ? m.boundsMax.z : m.boundsMin.z};
            y = std::max(y, members[k]->world.multiplyPoint(corner).y);
        }
        top[k] = y;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) {
        return rank(a) != rank(c) ? rank(a) < rank(c) : top[a] > top[c];
    });
    const size_t withFar = size_t(std::count_if(order.begin(), order.end(), [&](size_t k) { return rank(k) == 0; }));
    order.resize(members.size() + withFar);  // the far versions of F after them all (K)
    for (size_t i = 0; i < withFar; ++i) order[members.size() + i] = order[i];
    for (size_t pos = 0; pos < order.size(); ++pos) {
        const size_t k = order[pos];
        const bool farCopy = pos >= members.size();
        const DrawMesh* d = members[k];
        const MeshData& m = farCopy ? *d->mesh->far : *d->mesh;
        if (pos == withFar) b.farFirstIndex = out->indices.size();
        Vector2 uvScale{1, 1};
        if (layered) {
            const int layer = (*slots)[k].layer;
            uvScale = {(*slots)[k].uvScaleX, (*slots)[k].uvScaleY};
            out->layers.insert(out->layers.end(), m.positions.size(), float(d->unlit ? -1 - layer : layer));
            if (std::find(b.textures.begin(), b.textures.end(), d->texture) == b.textures.end())
                b.textures.push_back(d->texture);
        }
        const uint32_t base = uint32_t(out->positions.size()), n = uint32_t(m.positions.size());
        float nm[9];
        normalMatrix(d->world, nm);
        for (uint32_t i = 0; i < n; ++i) {
            out->positions.push_back(d->world.multiplyPoint(m.positions[i]));
            Vector3 v = i < m.normals.size() ? m.normals[i] : Vector3::up();
            out->normals.push_back({nm[0] * v.x + nm[3] * v.y + nm[6] * v.z,
                                    nm[1] * v.x + nm[4] * v.y + nm[7] * v.z,
                                    nm[2] * v.x + nm[5] * v.y + nm[8] * v.z});
            Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
            out->uvs.push_back({uv.x * d->textureScale.x * uvScale.x, uv.y * d->textureScale.y * uvScale.y});
            Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            out->colors.push_back({c.r * d->color.r, c.g * d->color.g, c.b * d->color.b, c.a * d->color.a});
        }
        // Triangles that point past their mesh's vertices are dropped, as the renderer does.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
            if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
                out->indices.insert(out->indices.end(),
                                    {base + m.indices[i], base + m.indices[i + 1], base + m.indices[i + 2]});
        if (!farCopy && castsShadow(*d)) b.casterIndices = out->indices.size();
        if (!farCopy) b.nearIndices = out->indices.size();
    }
    out->computeBounds();
    const DrawMesh& first = *members.front();
    b.texture = first.texture;
    b.array = layered ? slots->front().array : -1;
    b.unlit = !layered && first.unlit;  // an array batch marks its unlit vertices instead
    b.castShadows = layered ? b.casterIndices > 0 : first.castShadows;
    b.layer = first.layer;
    b.boundsMin = out->boundsMin, b.boundsMax = out->boundsMax;
    b.center = (out->boundsMin + out->boundsMax) * 0.5f;
    b.radius = (out->boundsMax - out->boundsMin).magnitude() * 0.5f;
    b.members = members.size();
    b.mesh = std::move(out);
    return b;
}

void StaticBatcher::update(const std::vector<DrawMesh>& meshes) {
    ++frame_;
    first_ = meshes.empty() ? nullptr : meshes.data();
    sortIntoGroups(meshes);
    refreshBatches();
}

// Each mesh is loose until it has stood still for settleFrames, then a member of its block and
// material's group.
void StaticBatcher::sortIntoGroups(const std::vector<DrawMesh>& meshes) {
    loose_.clear();
    for (auto& [key, g] : groups_) g.members.clear(), g.slots.clear(), g.signature = 0;
    for (uint32_t i = 0; i < uint32_t(meshes.size()); ++i) {
        const DrawMesh& m = meshes[i];
        if (!mergeable(m)) {
            loose_.push_back(i);
            continue;
        }
        // Placed from the first frame on, settled or not: the texture arrays then know every
        // still mesh's texture before their storage is first made, and make it once.
        const TextureSlot slot = placeTexture ? placeTexture(m.texture) : TextureSlot{};
        const uint64_t h = poseHash(m);
        Still& still = stillFor_[h];
        if (still.seen != frame_) still.frames = (still.seen == frame_ - 1 ? still.frames : 0) + 1, still.seen = frame_;
        const int frames = still.frames;
        if (frames < settleFrames) {
            loose_.push_back(i);
            continue;
        }
        Group& g = groups_[groupKey(m, slot, blockSize)];
        g.members.push_back(&m);
        g.slots.push_back(slot);
        // Members come in the frame's order, which is stable; a texture given another layer
        // (freed and placed again) merges the batch again.
        g.signature = mix(mix(g.signature, h), uint64_t(uint32_t(slot.layer)));
    }
    if (frame_ % 128 == 0) std::erase_if(stillFor_, [&](const auto& s) { return s.second.seen != frame_; });
}

// A group whose members changed is merged again (or, past this frame's merges, drawn loose until
// its turn); groups left empty and batches unused this frame go.
void StaticBatcher::refreshBatches() {
    current_.clear();
    int merges = 0;
    bool waiting = false;
    for (auto it = groups_.begin(); it != groups_.end();) {
        const uint64_t key = it->first;
        Group& g = it->second;
        if (g.members.empty()) {
            it = groups_.erase(it);
            continue;
        }
        Cached& c = cache_[key];
        if (!c.batch.mesh || c.signature != g.signature) {
            if (mergesPerFrame > 0 && merges >= mergesPerFrame) {
                for (const DrawMesh* m : g.members) loose_.push_back(uint32_t(m - first_));
                waiting = true;
                ++it;
                continue;  // its old batch, if any, is unused this frame and goes
            }
            ++merges;
            c.batch = merge(g.members, &g.slots);
            c.batch.spansBlocks = spansBlocks(*g.members.front(), blockSize);
            c.signature = g.signature;
            ++rebuilds;
        }
        c.lastUsed = frame_;
        current_.push_back(&c.batch);
        ++it;
    }
    if (waiting) std::sort(loose_.begin(), loose_.end());
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.lastUsed != frame_)
            it = cache_.erase(it);
        else
            ++it;
    }
}

}  // namespace pv
