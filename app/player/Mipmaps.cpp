/*
 * Builds a mipmap chain on the CPU by halving an RGBA image again and again and uploading each
 * result. halveRgba precomputes a Tap per output column, makes one per output row, and blends four
 * source texels with lerp. uploadMipmaps feeds each level it makes back in as the source of the
 * next, until both sides are 1.
 */
#include "app/player/Mipmaps.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

// Where destination texel `i` of `outN` samples a row or column of `n`: the texel left of (or
// above) its centre and the next one (clamped to the edge), and the weight of the next in 256ths.
struct Tap {
    int first, second;
    int weight;
};

// Halving 5 texels to 2 gives s = 0.75 and 3.25: taps 0 and 1 with weight 192, then 3 and 4 with
// weight 64. A side of 1 gives s = 0, and the clamp makes both taps texel 0.
Tap tapFor(int i, int n, int outN) {
    const float s = (float(i) + 0.5f) * float(n) / float(outN) - 0.5f;
    const float base = std::floor(s);
    const int i0 = int(base);
    const int w = int((s - base) * 256.0f);
    return {std::clamp(i0, 0, n - 1), std::clamp(i0 + 1, 0, n - 1), w};
}

// Adding 128 before the shift rounds to nearest: 10 and 13 at weight 128 give 10 + (512 >> 8) =
// 12.
int lerp(int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); }

}  // namespace

std::vector<uint8_t> halveRgba(const std::vector<uint8_t>& src, int w, int h, int& outW, int& outH) {
    outW = std::max(1, w / 2), outH = std::max(1, h / 2);
    std::vector<uint8_t> dst(size_t(outW) * size_t(outH) * 4);
    std::vector<Tap> cols(static_cast<size_t>(outW));
    for (int x = 0; x < outW; ++x) cols[size_t(x)] = tapFor(x, w, outW);
    for (int y = 0; y < outH; ++y) {
        const Tap r = tapFor(y, h, outH);
        const uint8_t* row0 = &src[size_t(r.first) * size_t(w) * 4];
        const uint8_t* row1 = &src[size_t(r.second) * size_t(w) * 4];
        uint8_t* out = &dst[size_t(y) * size_t(outW) * 4];
        for (int x = 0; x < outW; ++x) {
            const Tap& c = cols[size_t(x)];
            const size_t a = size_t(c.first) * 4, b = size_t(c.second) * 4;
            for (size_t k = 0; k < 4; ++k) {
                const int top = lerp(row0[a + k], row0[b + k], c.weight);
                const int bottom = lerp(row1[a + k], row1[b + k], c.weight);
                out[size_t(x) * 4 + k] = uint8_t(lerp(top, bottom, r.weight));
            }
        }
    }
    return dst;
}

int mipLevels(int w, int h) {
    int levels = 1;
    // The longer side decides: 5x2 goes to 2x1 and 1x1, so 3 levels.
    for (int n = std::max(w, h); n > 1; n /= 2) ++levels;
    return levels;
}

void uploadMipmaps(const std::vector<uint8_t>& rgba, int w, int h) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> level;
    const std::vector<uint8_t>* above = &rgba;
    for (GLint l = 1; w > 1 || h > 1; ++l) {
        int nw = 0, nh = 0;
        std::vector<uint8_t> next = halveRgba(*above, w, h, nw, nh);
        glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, nw, nh, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // Swapped only after halveRgba has read the old level, since from the second pass on
        // `above` points at `level` itself.
        level.swap(next);
        above = &level;
        w = nw, h = nh;
    }
}

}  // namespace pv
