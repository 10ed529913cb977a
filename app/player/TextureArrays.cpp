#include "app/player/TextureArrays.h"

#include <algorithm>

#include "app/player/Mipmaps.h"

namespace pv {

namespace {

// owner_before both ways false: the same control block, so the same shared data.
bool sameTexture(const std::weak_ptr<const TextureData>& w, const TexturePtr& s) {
    return !w.owner_before(s) && !s.owner_before(w) && !w.expired();
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

bool hasPixels(const TextureData& t) {
    return t.painter || t.rgba.size() >= size_t(t.width) * size_t(t.height) * 4;
}

// Repeating textures this large or smaller (and not too small) share one array of this size,
// each repeated to fill its layer: a texture repeated n times is sampled at 1/n of its uvs, which
// reads the same texels, wraps the same and picks the same mip level (its mip levels are the
// original's repeated).
constexpr int kTiled = 256, kTiledMin = 32;
// An array with storage for this many layers or fewer is made larger when it runs out (its layers
// copied over); a larger one is not (the old and new storage would both be held while copying),
// and the next texture of its kind starts another array.
constexpr int kGrowUpTo = 32;

}  // namespace

bool TextureArrays::fits(const TextureData& t) {
    return powerOfTwo(t.width) && powerOfTwo(t.height) && t.width <= 2048 && t.height <= 2048;
}

TextureArrays::Kind TextureArrays::kindOf(const TextureData& t) const {
    const bool tiled = t.repeat && t.width >= kTiledMin && t.height >= kTiledMin && t.width <= kTiled && t.height <= kTiled;
    return {tiled ? kTiled : t.width, tiled ? kTiled : t.height, t.repeat, t.filter, compact_ && t.fits16Bit};
}

bool TextureArrays::Kind::operator==(const Array& a) const {
    return a.width == width && a.height == height && a.repeat == repeat && a.filter == filter && a.compact == compact;
}

int TextureArrays::arrayFor(const TextureData& t) {
    const Kind k = kindOf(t);
    if (maxLayers_ == 0) {
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers_);
        maxLayers_ = std::max(maxLayers_, 1);
    }
    // The newest array of the kind with room; when all are full, another.
    for (int i = int(arrays_.size()) - 1; i >= 0; --i) {
        const Array& a = arrays_[size_t(i)];
        const bool room = a.reserved < maxLayers_ && (!a.id || a.reserved < a.capacity || a.capacity <= kGrowUpTo);
        if (k == a && (!a.freeLayers.empty() || room))
            return i;
    }
    Array a;
    a.width = k.width, a.height = k.height, a.repeat = k.repeat, a.filter = k.filter;
    a.levels = k.filter ? mipLevels(k.width, k.height) : 1;
    a.compact = k.compact;
    a.format = k.compact ? GL_RGB565 : GL_RGBA8;
    arrays_.push_back(std::move(a));
    return int(arrays_.size()) - 1;
}

TextureSlot TextureArrays::place(const TexturePtr& texture, int64_t frame) {
    if (!texture && !white_ && !arrays_.empty()) {
        auto w = std::make_shared<TextureData>();
        w->name = "white layer";
        w->width = arrays_[0].width, w->height = arrays_[0].height;
        w->repeat = arrays_[0].repeat, w->filter = arrays_[0].filter, w->fits16Bit = arrays_[0].compact;
        const size_t bytes = size_t(w->width) * size_t(w->height) * 4;
        w->painter = [bytes](std::vector<uint8_t>& rgba) { rgba.assign(bytes, 255); };
        white_ = std::move(w);
    }
    const TexturePtr& data = texture ? texture : white_;
    if (!data || !fits(*data) || !hasPixels(*data)) return {};
    auto it = entries_.find(data.get());
    if (it != entries_.end()) {
        Entry& e = it->second;
        const Array& a = arrays_[size_t(e.slot.array)];
        const bool sameKind = kindOf(*data) == a;
        if (sameTexture(e.owner, data) && sameKind) {
            if (e.version != data->version) e.version = data->version, e.uploaded = false;  // painted anew
            e.lastUsed = frame;
            return e.slot;
        }
        // Another texture at a freed address, or one that changed its kind: its layer is given back.
        Array& old = arrays_[size_t(e.slot.array)];
        old.freeLayers.push_back(e.slot.layer);
        old.filled[size_t(e.slot.layer)] = false;
        entries_.erase(it);
    }
    const int ai = arrayFor(*data);
    Array& a = arrays_[size_t(ai)];
    int layer;
    if (!a.freeLayers.empty()) {
        layer = a.freeLayers.back();
        a.freeLayers.pop_back();
    } else {
        layer = a.reserved++;
        a.filled.resize(size_t(a.reserved), false);
    }
    Entry& e = entries_[data.get()];
    e.owner = data;
    e.version = data->version;
    e.slot.array = ai, e.slot.layer = layer;
    e.slot.uvScaleX = float(data->width) / float(a.width), e.slot.uvScaleY = float(data->height) / float(a.height);
    e.lastUsed = frame;
    return e.slot;
}

bool TextureArrays::upload(const TexturePtr& data, int64_t frame, TextureSlot* slot, bool* cutout) {
    const TextureSlot s = place(data, frame);
    if (s.array < 0) return false;
    Entry& e = entries_[data ? data.get() : white_.get()];
    if (!e.uploaded) {
        Array& a = arrays_[size_t(s.array)];
        ensureStorage(a);
        if (!uploadLayer(a, s.layer, data ? *data : *white_, e.cutout)) {
            widen(s.array, data ? data.get() : white_.get());  // uploads this layer too
            if (slot) *slot = s;
            if (cutout) *cutout = entries_[data ? data.get() : white_.get()].cutout;
            return true;
        }
        a.filled[size_t(s.layer)] = true;
        e.uploaded = true;
        ++layerUploads;
    }
    if (slot) *slot = s;
    if (cutout) *cutout = e.cutout;
    return true;
}

GLenum TextureArrays::arrayFormat(int array) const {
    return array >= 0 && size_t(array) < arrays_.size() && arrays_[size_t(array)].id ? arrays_[size_t(array)].format
                                                                                     : GLenum(0);
}

std::vector<uint16_t> TextureArrays::toRgb565Dithered(const uint8_t* rgba, int w, int h) {
    std::vector<uint16_t> out(size_t(w) * size_t(h));
    // Floyd-Steinberg in 1/16ths of a level; rows and error wrap round, as the texture repeats.
    std::vector<int> err(size_t(w) * 3 * 2, 0);
    const int steps[3] = {31, 63, 31};
    for (int y = 0; y < h; ++y) {
        int* cur = &err[size_t(y & 1) * size_t(w) * 3];
        int* next = &err[size_t((y + 1) & 1) * size_t(w) * 3];
        std::fill(next, next + size_t(w) * 3, 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = rgba + (size_t(y) * size_t(w) + size_t(x)) * 4;
            unsigned q[3];
            for (int c = 0; c < 3; ++c) {
                const int want = p[c] * 16 + cur[size_t(x) * 3 + size_t(c)];  // 1/16 level
                const int s = std::clamp((want * steps[c] + 255 * 8) / (255 * 16), 0, steps[c]);
                q[c] = unsigned(s);
                const int e = want - s * 255 * 16 / steps[c];
                const size_t l = size_t((x + w - 1) % w) * 3 + size_t(c), r = size_t((x + 1) % w) * 3 + size_t(c),
                             m = size_t(x) * 3 + size_t(c);
                cur[r] += e * 7 / 16;
                next[l] += e * 3 / 16;
                next[m] += e * 5 / 16;
                next[r] += e / 16;
            }
            out[size_t(y) * size_t(w) + size_t(x)] = uint16_t(q[0] << 11 | q[1] << 5 | q[2]);
        }
    }
    return out;
}

std::vector<uint16_t> TextureArrays::toRgb565(const uint8_t* rgba, size_t texels) {
    std::vector<uint16_t> out(texels);
    for (size_t i = 0; i < texels; ++i) {
        const uint8_t* p = rgba + i * 4;
        const unsigned r = (p[0] * 31u + 127u) / 255u, g = (p[1] * 63u + 127u) / 255u, b = (p[2] * 31u + 127u) / 255u;
        out[i] = uint16_t(r << 11 | g << 5 | b);
    }
    return out;
}

// Every layer that was uploaded, and `adding`'s, is painted and uploaded again into RGBA8 storage;
// the array keeps its index and layers.
void TextureArrays::widen(int array, const TextureData* adding) {
    Array& a = arrays_[size_t(array)];
    if (a.id) glDeleteTextures(1, &a.id);
    a.id = 0, a.capacity = 0;
    a.format = GL_RGBA8;
    ensureStorage(a);
    for (auto& [key, e] : entries_) {
        if (e.slot.array != array) continue;
        const TexturePtr owner = e.owner.lock();
        const bool wanted = e.uploaded || key == adding;
        a.filled[size_t(e.slot.layer)] = false;
        e.uploaded = false;
        if (!owner || !wanted) continue;
        uploadLayer(a, e.slot.layer, *owner, e.cutout);
        a.filled[size_t(e.slot.layer)] = true;
        e.uploaded = true;
        ++layerUploads;
    }
}

GLuint TextureArrays::arrayId(int array) const {
    return array >= 0 && size_t(array) < arrays_.size() ? arrays_[size_t(array)].id : 0;
}

void TextureArrays::keep(const TexturePtr& data, int64_t frame) {
    if (!data) return;
    auto it = entries_.find(data.get());
    if (it != entries_.end() && sameTexture(it->second.owner, data)) it->second.lastUsed = frame;
}

void TextureArrays::evict(int64_t frame, int afterFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired() || frame - it->second.lastUsed > afterFrames) {
            Array& a = arrays_[size_t(it->second.slot.array)];
            a.freeLayers.push_back(it->second.slot.layer);
            a.filled[size_t(it->second.slot.layer)] = false;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // An array with every layer given back frees its storage (its index stays for the next of its kind).
    for (Array& a : arrays_) {
        if (a.reserved == 0 || int(a.freeLayers.size()) < a.reserved) continue;
        if (a.id) glDeleteTextures(1, &a.id);
        a.id = 0, a.capacity = 0, a.reserved = 0;
        a.freeLayers.clear();
        a.filled.clear();
    }
}

void TextureArrays::clear() {
    for (Array& a : arrays_)
        if (a.id) glDeleteTextures(1, &a.id);
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    readFbo_ = 0;
    white_.reset();
    arrays_.clear();
    entries_.clear();
}

// Storage for every layer handed out and four more; a larger one (only ever made for
// a small array, see kGrowUpTo) gets the uploaded layers of the old, every mip level, copied over
// on the GPU. The first storage is made at the first upload, by when a frame has placed every
// texture of the meshes that stand still.
void TextureArrays::ensureStorage(Array& a) {
    if (a.id && a.capacity >= a.reserved) return;
    const int capacity = std::min(std::max(a.reserved + 4, a.capacity * 3 / 2), int(maxLayers_));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, id);
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, a.levels, a.format, a.width, a.height, capacity);
    // The same wrap and filters as GpuCache gives a plain texture of these settings.
    const GLint wrap = a.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, a.filter ? minFilter_ : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, a.filter ? GL_LINEAR : GL_NEAREST);
    if (a.id) {
        for (int layer = 0; layer < std::min(a.capacity, int(a.filled.size())); ++layer) {
            if (!a.filled[size_t(layer)]) continue;
            for (int level = 0; level < a.levels; ++level)
                copyLevel(a.id, layer, level, id, layer, std::max(1, a.width >> level),
                          std::max(1, a.height >> level));
        }
        glDeleteTextures(1, &a.id);
        ++grows;
    }
    a.id = id;
    a.capacity = capacity;
}

// Level 0 from the pixels, then each mip level made from the one above (generating them on the
// array would redo every layer).
bool TextureArrays::uploadLayer(Array& a, int layer, const TextureData& t, bool& cutout) {
    const std::vector<uint8_t>& rgba = t.pixels();
    cutout = false;
    bool opaque = true;
    for (size_t i = 3; i < size_t(t.width) * size_t(t.height) * 4 && opaque; i += 4) opaque = rgba[i] == 255;
    if (!opaque && a.format != GL_RGBA8) return false;
    for (size_t i = 3; i < size_t(t.width) * size_t(t.height) * 4 && !cutout; i += 4) cutout = rgba[i] < 128;
    // A smaller texture repeated across the layer (see kTiled).
    std::vector<uint8_t> tiled;
    const uint8_t* pixels = rgba.data();
    if (a.width != t.width || a.height != t.height) {
        tiled.resize(size_t(a.width) * size_t(a.height) * 4);
        const size_t row = size_t(t.width) * 4;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; x += t.width)
                std::copy_n(&rgba[size_t(y % t.height) * row], row, &tiled[(size_t(y) * size_t(a.width) + size_t(x)) * 4]);
        pixels = tiled.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
    // Each level made from the full 8 bits of the one above (Mipmaps.h, as GpuCache makes a plain
    // texture's), then stored in the array's format: a 16-bit level rounds those texels.
    auto put = [&](int level, int w, int h, const uint8_t* texels) {
        if (a.format == GL_RGB565) {
            const std::vector<uint16_t> packed =
                t.dither16Bit ? toRgb565Dithered(texels, w, h) : toRgb565(texels, size_t(w) * size_t(h));
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, w, h, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                            packed.data());
        } else {
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        }
    };
    put(0, a.width, a.height, pixels);
    std::vector<uint8_t> level(pixels, pixels + size_t(a.width) * size_t(a.height) * 4);
    int w = a.width, h = a.height;
    for (int l = 1; l < a.levels; ++l) {
        level = halveRgba(level, w, h, w, h);
        put(l, w, h, level.data());
    }
    // The GL copy is what is drawn from now on (see GpuCache::upload).
    t.dropPixels();
    return true;
}

// One mip level of an array layer into a layer of another array, through a read framebuffer; the
// framebuffer read from before is bound again after.
void TextureArrays::copyLevel(GLuint from, int fromLayer, int level, GLuint to, int toLayer, int w, int h) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    if (!readFbo_) glGenFramebuffers(1, &readFbo_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from, level, fromLayer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, to);
    glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, toLayer, 0, 0, w, h);
    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
}

void TextureArrays::setMipmapFilter(GLint minFilter) {
    if (minFilter == minFilter_) return;
    minFilter_ = minFilter;
    for (const Array& a : arrays_) {
        if (!a.id || !a.filter) continue;
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, minFilter_);
    }
}

}  // namespace pv
