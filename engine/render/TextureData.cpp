#include "engine/render/TextureData.h"

#include <algorithm>

namespace pv {

Color TextureData::pixel(int x, int y) const {
    if (width <= 0 || height <= 0) return Color::clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

float TextureData::alphaAt(float u, float v) const {
    if (width <= 0 || height <= 0) return 1.0f;
    int x = int(std::clamp(u, 0.0f, 1.0f) * float(width - 1) + 0.5f);
    int y = int((1.0f - std::clamp(v, 0.0f, 1.0f)) * float(height - 1) + 0.5f);
    return pixel(x, y).a;
}

}  // namespace pv
