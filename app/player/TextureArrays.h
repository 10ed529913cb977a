#pragma once
// Mesh textures of one size, wrap and filter share a GL_TEXTURE_2D_ARRAY, one layer each, so a
// merged batch of a block draws in one call whatever its members' textures (the layer goes per
// vertex into the batch). Small repeating textures are repeated across a larger layer and
// sampled at a fraction of their uvs (TextureSlot's uv scale), which reads the same. A texture is first placed (a layer reserved, nothing painted), then
// uploaded when something in view draws with it; its mipmaps are made as GpuCache makes a plain
// texture's (Mipmaps.h), so it looks the same. Layers of textures gone or unused for a while are given to
// others; a small array that runs out of layers is made larger with its layers copied over (its
// GL name changes: ask for it when binding), a large one is followed by another of its kind. Textures that do not fit (sizes not a power of two) keep
// the plain path (GpuCache::texture). Textures that look the same in 16-bit colour
// (TextureData::fits16Bit) share arrays of their own stored in 16 bits a texel (RGB565, half the
// memory of RGBA8) while every texture in them is opaque; the first with a texel less than opaque
// makes its array RGBA8, its layers painted and uploaded again. Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/player/StaticBatcher.h"
#include "engine/render/TextureData.h"

namespace pv {

class TextureArrays {
public:
    TextureArrays() = default;
    ~TextureArrays() { clear(); }
    TextureArrays(const TextureArrays&) = delete;
    TextureArrays& operator=(const TextureArrays&) = delete;

    // Whether a texture of this size can live in an array.
    static bool fits(const TextureData& t);
    // The array and layer the texture lives in, reserved now if new; {-1, -1} for one that does
    // not fit. A null texture (colour only) is a white layer of the first array made ({-1, -1}
    // while there is none), so colour-only meshes share a batch with textured ones. Paints and
    // uploads nothing.
    TextureSlot place(const TexturePtr& data, int64_t frame);
    // Places the texture and uploads its layer if it is not there yet (or its data changed).
    // False when it does not fit an array, or has no pixels to upload (the caller draws white).
    bool upload(const TexturePtr& data, int64_t frame, TextureSlot* slot, bool* cutout);
    // The GL name of an array, 0 for a slot outside any.
    GLuint arrayId(int array) const;
    // Marks a placed texture used this frame (a mesh out of view keeps its layer).
    void keep(const TexturePtr& data, int64_t frame);
    // Frees the layers of textures unused for more than `afterFrames` frames and of those freed.
    void evict(int64_t frame, int afterFrames);
    void clear();
    // How filtered arrays blend between mip levels: GL_LINEAR_MIPMAP_LINEAR (trilinear) or
    // GL_LINEAR_MIPMAP_NEAREST (the nearest level, half the texel reads). Applies to every array,
    // made or to come.
    void setMipmapFilter(GLint minFilter);
    // Whether textures placed from now on that fit 16-bit colour go into 16-bit arrays; off,
    // every texture goes into RGBA8 ones.
    void setCompact(bool on) { compact_ = on; }
    // The storage format of an array: GL_RGB565 or GL_RGBA8 (0 for none).
    GLenum arrayFormat(int array) const;
    // Packs RGBA8 texels into RGB565, each channel rounded to the nearest step (alpha dropped).
    static std::vector<uint16_t> toRgb565(const uint8_t* rgba, size_t texels);
    // The same, each texel's rounding passed on to its neighbours, so an area keeps its mean.
    static std::vector<uint16_t> toRgb565Dithered(const uint8_t* rgba, int w, int h);

    size_t arrayCount() const { return arrays_.size(); }
    size_t placedCount() const { return entries_.size(); }
    // Layers uploaded since the start, and arrays made larger (their layers copied over).
    int64_t layerUploads = 0, grows = 0;

private:
    struct Array {
        int width = 0, height = 0, levels = 1;
        bool repeat = true, filter = true;
        bool compact = false;          // for textures that fit 16-bit colour
        GLenum format = GL_RGBA8;      // GL_RGB565 for those while every layer uploaded is opaque
        GLuint id = 0;
        int capacity = 0;              // layers of the GL storage
        int reserved = 0;              // layers handed out so far (the next new one)
        std::vector<int> freeLayers;   // handed out once, given back by evict
        std::vector<bool> filled;      // per layer below `reserved`: pixels uploaded
    };
    struct Entry {
        std::weak_ptr<const TextureData> owner;
        uint32_t version = 0;
        TextureSlot slot;
        bool uploaded = false, cutout = false;
        int64_t lastUsed = 0;
    };
    // The array a texture goes into: its own size, or the shared size of small repeating ones.
    struct Kind {
        int width, height;
        bool repeat, filter, compact;
        bool operator==(const Array& a) const;
    };
    Kind kindOf(const TextureData& t) const;
    int arrayFor(const TextureData& t);
    void ensureStorage(Array& a);
    // False (nothing uploaded) when the texture is not opaque and the array is 16-bit.
    bool uploadLayer(Array& a, int layer, const TextureData& t, bool& cutout);
    // Remakes a 16-bit array as RGBA8, painting and uploading its layers again, and `adding`'s.
    void widen(int array, const TextureData* adding);
    void copyLevel(GLuint from, int fromLayer, int level, GLuint to, int toLayer, int w, int h);

    std::vector<Array> arrays_;
    std::unordered_map<const TextureData*, Entry> entries_;
    TexturePtr white_;  // the layer a null texture samples, of the first array's size and kind
    GLuint readFbo_ = 0;
    GLint maxLayers_ = 0;
    GLint minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
    bool compact_ = true;
};

}  // namespace pv
