#pragma once
// An RGBA8 image made by code: paint liveries, window grids, UI sprites with a real alpha mask.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pv {

struct TextureData {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width*height*4, row 0 at the top
    bool repeat = true;         // wrap mode for world textures; sprites clamp
    bool filter = true;         // bilinear + mipmaps
    // Nine-slice insets in pixels (left, top, right, bottom): a UI image drawn larger or smaller
    // than the sprite keeps these edges at their size and stretches only the middle. All zero: the
    // whole sprite stretches.
    float border[4] = {0, 0, 0, 0};
    bool hasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
    uint32_t version = 1;

    Color pixel(int x, int y) const;
    // Alpha at normalised coordinates (u right, v up from the bottom), for alpha hit tests.
    float alphaAt(float u, float v) const;
};
using TexturePtr = std::shared_ptr<const TextureData>;

}  // namespace pv
