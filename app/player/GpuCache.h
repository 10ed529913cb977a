#pragma once
// GPU copies of the meshes and textures a frame draws, keyed by the shared data they came from.
// Each is uploaded once, again only when its data's version changes, and freed after it has gone
// unused for a while (or when its data is gone). A texture that can paint itself again gives up
// its pixels once uploaded (TextureData::dropPixels). Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/MeshData.h"
#include "engine/render/TextureData.h"

namespace pv {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT for a mesh of up to 65536 vertices
    size_t indexSize() const { return indexType == GL_UNSIGNED_SHORT ? 2 : 4; }  // bytes an index
    Vector3 center;     // of the bounds, object space
    float radius = 0;   // bounding sphere around center
};

class GpuCache {
public:
    GpuCache() = default;
    ~GpuCache() { clear(); }
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // Null for a null or empty mesh.
    const GpuMesh* mesh(const MeshPtr& data, int64_t frame);
    // The same, and then frees the mesh's vertices and indices: for a mesh only the GPU draws from,
    // which nothing else holds (the renderer's merged batches). Its GL copy must then be asked for
    // every frame, or it is evicted with nothing left to upload again.
    const GpuMesh* uploadAndRelease(const MeshPtr& data, int64_t frame);
    // 0 for a null or empty texture (the caller draws with its white texture). `cutout` (may be
    // null) tells whether any texel is less than half opaque.
    GLuint texture(const TexturePtr& data, int64_t frame, bool* cutout = nullptr);
    // Marks an uploaded texture used this frame without uploading anything: a mesh out of view
    // keeps its texture's GL copy, which could only be painted again once freed.
    void keep(const TexturePtr& data, int64_t frame);
    // Marks an uploaded mesh used this frame without uploading anything (see releaseMeshesUnused).
    void keep(const MeshPtr& data, int64_t frame);
    // Frees copies unused for more than `afterFrames` frames and those whose data has been freed.
    void evict(int64_t frame, int afterFrames);
    // Frees the GL copies of meshes not marked used in `frame`: the loose copies of meshes just
    // merged into batches go at once instead of after the eviction time (they would stay beside
    // their batch's copy). A mesh drawn again later is uploaded again from its data.
    void releaseMeshesUnused(int64_t frame);
    void clear();

    size_t meshCount() const { return meshes_.size(); }
    size_t textureCount() const { return textures_.size(); }
    // Uploads since the start: stays flat while the same scene is drawn.
    int64_t meshUploads = 0, textureUploads = 0;

private:
    struct GpuTexture {
        GLuint id = 0;
        bool cutout = false;
    };
    template <class T, class G>
    struct Entry {
        std::weak_ptr<const T> owner;  // tells a freed-and-reused address from the same data
        uint32_t version = 0;
        int64_t lastUsed = 0;
        G gpu{};
    };
    // The entry for `data`, uploaded again when it is new, reused at a freed address or changed.
    template <class T, class G>
    G& lookup(std::unordered_map<const T*, Entry<T, G>>& map, const std::shared_ptr<const T>& data,
              int64_t frame, int64_t& uploads);
    template <class Map>
    static void evictFrom(Map& map, int64_t frame, int afterFrames);
    static void upload(const MeshData& m, GpuMesh& g);
    static void upload(const TextureData& t, GpuTexture& tex);
    static void release(GpuMesh& g);
    static void release(GpuTexture& tex);

    std::unordered_map<const MeshData*, Entry<MeshData, GpuMesh>> meshes_;
    std::unordered_map<const TextureData*, Entry<TextureData, GpuTexture>> textures_;
};

}  // namespace pv
