/*
 * Makes a texture's pixels on first read, lets them be freed and painted again, and samples single
 * texels from them.
 */
#include "engine/render/TextureData.h"

#include <algorithm>

namespace pv {

const std::vector<uint8_t>& TextureData::pixels() const {
    if (painter) {
        // Painting fills in what the texture always stood for; to its readers it never changed.
        std::lock_guard lock(*paintLock_);
        const size_t bytes = size_t(width) * size_t(height) * 4;
        // The byte count doubles as the painted flag: 4 x 2 pixels need 32 bytes, and any other
        // size triggers painting.
        if (rgba.size() != bytes) {
            auto& out = const_cast<std::vector<uint8_t>&>(rgba);
            out.clear();
            painter(out);
            // Pads with zeros or trims, so the size matches and the next read does not repaint.
            out.resize(bytes);
        }
    }
    return rgba;
}

void TextureData::dropPixels() const {
    if (!painter) return;
    std::lock_guard lock(*paintLock_);
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<uint8_t>().swap(const_cast<std::vector<uint8_t>&>(rgba));
}

Color TextureData::pixel(int x, int y) const {
    const std::vector<uint8_t>& px = pixels();
    if (width <= 0 || height <= 0 || px.size() < size_t(width) * size_t(height) * 4) return Color::clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

float TextureData::alphaAt(float u, float v) const {
    if (width <= 0 || height <= 0) return 1.0f;
    int x = int(std::clamp(u, 0.0f, 1.0f) * float(width - 1) + 0.5f);
    // v runs upwards but rows run down, hence 1 - v; adding 0.5 rounds. With height 5, v = 1 gives
    // row 0 and v = 0 row 4.
    int y = int((1.0f - std::clamp(v, 0.0f, 1.0f)) * float(height - 1) + 0.5f);
    return pixel(x, y).a;
}

}  // namespace pv
