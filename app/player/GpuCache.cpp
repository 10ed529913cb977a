#include "app/player/GpuCache.h"

#include <algorithm>
#include <vector>

namespace pv {

namespace {
// owner_before both ways false: the same control block, so the same shared data.
template <class T>
bool sameOwner(const std::weak_ptr<const T>& w, const std::shared_ptr<const T>& s) {
    return !w.owner_before(s) && !s.owner_before(w) && !w.expired();
}
}  // namespace

template <class T, class G>
G& GpuCache::lookup(std::unordered_map<const T*, Entry<T, G>>& map, const std::shared_ptr<const T>& data,
                    int64_t frame, int64_t& uploads) {
    auto& e = map[data.get()];
    if (!sameOwner(e.owner, data) || e.version != data->version) {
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
    if (!data || data->positions.empty() || data->indices.empty()) return nullptr;
    return &lookup(meshes_, data, frame, meshUploads);
}

GLuint GpuCache::texture(const TexturePtr& data, int64_t frame) {
    if (!data || data->width <= 0 || data->height <= 0 ||
        data->pixels().size() < size_t(data->width) * size_t(data->height) * 4)
        return 0;
    return lookup(textures_, data, frame, textureUploads);
}

template <class Map>
void GpuCache::evictFrom(Map& map, int64_t frame, int afterFrames) {
    for (auto it = map.begin(); it != map.end();) {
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

void GpuCache::clear() {
    for (auto& [k, e] : meshes_) release(e.gpu);
    for (auto& [k, e] : textures_) release(e.gpu);
    meshes_.clear();
    textures_.clear();
}

void GpuCache::upload(const MeshData& m, GpuMesh& g) {
    // Interleaved position, normal, uv; missing normals point up and missing uvs are zero.
    const size_t n = m.positions.size();
    std::vector<float> v(n * 8);
    for (size_t i = 0; i < n; ++i) {
        float* p = &v[i * 8];
        p[0] = m.positions[i].x, p[1] = m.positions[i].y, p[2] = m.positions[i].z;
        Vector3 nr = i < m.normals.size() ? m.normals[i] : Vector3::up();
        p[3] = nr.x, p[4] = nr.y, p[5] = nr.z;
        Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
        p[6] = uv.x, p[7] = uv.y;
    }
    // Indices past the vertices would read outside the buffer: such triangles are dropped.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
            idx.insert(idx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});

    Vector3 lo = m.positions[0], hi = m.positions[0];
    for (const Vector3& p : m.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    g.center = (lo + hi) * 0.5f;
    g.radius = (hi - lo).magnitude() * 0.5f;

    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = GLsizei(idx.size());
}

void GpuCache::upload(const TextureData& t, GLuint& tex) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t.filter) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

void GpuCache::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = GpuMesh{};
}

void GpuCache::release(GLuint& tex) {
    if (tex) glDeleteTextures(1, &tex);
    tex = 0;
}

}  // namespace pv
