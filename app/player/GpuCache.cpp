/*
 * Keeps one GPU copy per mesh or texture object, made on first use and again when the data's
 * version changes. Requests that need an upload go through lookup(), and each use stamps the entry
 * with the frame; eviction then frees entries by that stamp or because their data is gone. Entries
 * are keyed by address, which a later object may reuse, so each also holds a weak owner that must
 * match. Uploads and releases issue GL calls and need the context current.
 */
#include "app/player/GpuCache.h"

#include <algorithm>
#include <vector>

#include "app/player/Mipmaps.h"
#include "app/player/VertexFormat.h"

namespace pv {

namespace {
// owner_before both ways false: the same control block, so the same shared data.
template <class T>
bool sameOwner(const std::weak_ptr<const T>& w, const std::shared_ptr<const T>& s) {
    // An entry just made by map[] has an empty owner, which expired() rejects, so it counts as
    // new.
    return !w.owner_before(s) && !s.owner_before(w) && !w.expired();
}
}  // namespace

template <class T, class G>
G& GpuCache::lookup(std::unordered_map<const T*, Entry<T, G>>& map, const std::shared_ptr<const T>& data,
                    int64_t frame, int64_t& uploads) {
    auto& e = map[data.get()];
    if (!sameOwner(e.owner, data) || e.version != data->version) {
        // The old GL objects go first, because upload() generates new names over the stored ones
        // and the old would leak.
        release(e.gpu);
        upload(*data, e.gpu);
        e.owner = data;
        e.version = data->version;
        ++uploads;
    }
    e.lastUsed = frame;
    return e.gpu;
}

const GpuMesh* GpuCache::mesh(const MeshPtr& data, int64_t frame) {
    if (!data) return nullptr;
    // A mesh whose vertices were let go once uploaded (see uploadAndRelease) is its GL copy.
    auto it = meshes_.find(data.get());
    // Must come before the empty-array test, which would otherwise turn away a mesh whose arrays
    // were released. If the version changes while the arrays are empty, the result is null.
    if (it != meshes_.end() && sameOwner(it->second.owner, data) && it->second.version == data->version) {
        it->second.lastUsed = frame;
        return &it->second.gpu;
    }
    if (data->positions.empty() || data->indices.empty()) return nullptr;
    // The pointer leads into the map: adding other entries leaves it valid, erasing this one does
    // not.
    return &lookup(meshes_, data, frame, meshUploads);
}

// Every holder of this mesh sees its arrays emptied, so nothing may read them on the CPU
// afterwards. Once the entry is evicted, mesh() returns null until the arrays are filled again.
// When no GPU copy could be made, the arrays are left alone.
const GpuMesh* GpuCache::uploadAndRelease(const MeshPtr& data, int64_t frame) {
    const GpuMesh* g = mesh(data, frame);
    if (g) {
        auto& m = const_cast<MeshData&>(*data);
        // Swapping with a temporary frees the memory at once; clear() would keep the capacity.
        std::vector<Vector3>().swap(m.positions);
        std::vector<Vector3>().swap(m.normals);
        std::vector<Vector2>().swap(m.uvs);
        std::vector<Color>().swap(m.colors);
        std::vector<float>().swap(m.layers);
        std::vector<uint32_t>().swap(m.indices);
    }
    return g;
}

GLuint GpuCache::texture(const TexturePtr& data, int64_t frame, bool* cutout) {
    if (cutout) *cutout = false;
    // A texture that paints itself always has its pixels; its pixels are read only to upload them
    // (they are dropped after, see upload).
    if (!data || data->width <= 0 || data->height <= 0 ||
        (!data->painter && data->rgba.size() < size_t(data->width) * size_t(data->height) * 4))
        return 0;
    const GpuTexture& t = lookup(textures_, data, frame, textureUploads);
    if (cutout) *cutout = t.cutout;
    return t.id;
}

// Marks a copy as used without drawing or uploading it. A missing or outdated copy is left as it
// is, so its age keeps growing.
void GpuCache::keep(const TexturePtr& data, int64_t frame) {
    if (!data) return;
    auto it = textures_.find(data.get());
    if (it != textures_.end() && sameOwner(it->second.owner, data) && it->second.version == data->version)
        it->second.lastUsed = frame;
}

void GpuCache::keep(const MeshPtr& data, int64_t frame) {
    if (!data) return;
    auto it = meshes_.find(data.get());
    if (it != meshes_.end() && sameOwner(it->second.owner, data) && it->second.version == data->version)
        it->second.lastUsed = frame;
}

template <class Map>
void GpuCache::evictFrom(Map& map, int64_t frame, int afterFrames) {
    for (auto it = map.begin(); it != map.end();) {
        // Age must exceed the limit: with 600, an entry last used 600 frames ago stays and one of
        // 601 goes. An expired owner is dropped at any age.
        if (it->second.owner.expired() || frame - it->second.lastUsed > afterFrames) {
            release(it->second.gpu);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuCache::evict(int64_t frame, int afterFrames) {
    evictFrom(meshes_, frame, afterFrames);
    evictFrom(textures_, frame, afterFrames);
}

// With a limit of 0, only meshes stamped with this very frame survive, so it belongs after the
// frame's meshes have been requested.
void GpuCache::releaseMeshesUnused(int64_t frame) { evictFrom(meshes_, frame, 0); }

void GpuCache::clear() {
    for (auto& [k, e] : meshes_) release(e.gpu);
    for (auto& [k, e] : textures_) release(e.gpu);
    meshes_.clear();
    textures_.clear();
}

void GpuCache::upload(const MeshData& m, GpuMesh& g) {
    const PackedMesh packed = packMesh(m);
    // Relies on at least one position, which mesh() checks before it gets here.
    Vector3 lo = m.positions[0], hi = m.positions[0];
    for (const Vector3& p : m.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    g.center = (lo + hi) * 0.5f;
    // Half the box's diagonal, so the sphere holds every vertex: a box from (0,0,0) to (2,4,4)
    // gets centre (1,2,2) and radius 3.
    g.radius = (hi - lo).magnitude() * 0.5f;

    glGenVertexArrays(1, &g.vao);
    // Bound before the index buffer, because the vertex array records that binding along with the
    // attribute pointers.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.vertices.size()), packed.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(packed.indices.size()), packed.indices.data(), GL_STATIC_DRAW);
    // Without colours the shader reads the constant white, without layers the renderer's constant.
    for (GLuint location = 0; location < 5; ++location) {
        const VertexAttribute& a = packed.attributes[location];
        if (!a.enabled) continue;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, a.size, a.type, a.normalized, GLsizei(packed.stride),
                              reinterpret_cast<void*>(a.offset));
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(packed.indexCount);
    g.indexType = packed.indexType;
}

void GpuCache::upload(const TextureData& t, GpuTexture& tex) {
    const std::vector<uint8_t>& rgba = t.pixels();
    tex.cutout = false;
    // Starts at the first alpha byte and stops at the first texel below 128. That matches the
    // shader's cut at 0.5: 127/255 is 0.498, 128/255 is 0.502.
    for (size_t i = 3; i < size_t(t.width) * size_t(t.height) * 4 && !tex.cutout; i += 4) tex.cutout = rgba[i] < 128;
    glGenTextures(1, &tex.id);
    // Leaves the active unit's 2D binding changed, which happens only on an upload, so callers
    // bind the returned id themselves.
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexStorage2D(GL_TEXTURE_2D, t.filter ? mipLevels(t.width, t.height) : 1, GL_RGBA8, t.width, t.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t.filter) {
        uploadMipmaps(rgba, t.width, t.height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The GL copy is what is drawn from now on; a texture that can paint itself again does not
    // need its pixels twice (painted again should it be uploaded again).
    t.dropPixels();
}

void GpuCache::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    // Zeroed names make a second release harmless.
    g = GpuMesh{};
}

void GpuCache::release(GpuTexture& tex) {
    if (tex.id) glDeleteTextures(1, &tex.id);
    tex = GpuTexture{};
}

}  // namespace pv
