#pragma once
// An RGBA8 image made by code: paint liveries, window grids, UI sprites with a real alpha mask.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pv {

// A texture's size and wrap are known when it is made; its pixels may be painted later, the first
// time something reads them (a world texture that a headless run never draws is never painted).
struct TextureData {
    std::string name;
    int width = 0, height = 0;
    // width*height*4, row 0 at the top: set at once, or filled by `painter` on a pixels() that
    // finds them missing.
    std::vector<uint8_t> rgba;
    std::function<void(std::vector<uint8_t>& rgba)> painter;
    bool repeat = true;  // wrap mode for world textures; sprites clamp
    bool filter = true;  // bilinear + mipmaps
    // Looks the same in 16-bit colour (RGB565, steps of 1/31 and 1/63): flat colours and strong
    // edges, no faint gradients or low-contrast grain (those band). A renderer may store such a
    // texture in half the memory.
    bool fits16Bit = false;
    // Fits 16-bit colour once its rounding is spread over neighbouring texels (dithered): fine grain.
    bool dither16Bit = false;
    // Nine-slice insets in pixels (left, top, right, bottom): a UI image drawn larger or smaller
    // than the sprite keeps these edges at their size and stretches only the middle. All zero: the
    // whole sprite stretches.
    float border[4] = {0, 0, 0, 0};
    bool hasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
    uint32_t version = 1;

    // The pixels, painted first if they are still to be made (or were dropped). Safe from any thread.
    const std::vector<uint8_t>& pixels() const;
    bool painted() const { return !painter || rgba.size() == size_t(width) * size_t(height) * 4; }
    // Frees the pixels of a texture that can paint them again (one with a painter), for a reader
    // that keeps its own copy and reads nothing back (the GPU's); the next pixels() paints them
    // anew, the same. Nothing else may be holding the vector pixels() returned. A texture given
    // its pixels at once keeps them: UI sprites are read back by alpha hit tests.
    void dropPixels() const;

    Color pixel(int x, int y) const;
    // Alpha at normalised coordinates (u right, v up from the bottom), for alpha hit tests.
    float alphaAt(float u, float v) const;

private:
    std::shared_ptr<std::mutex> paintLock_ = std::make_shared<std::mutex>();
};
using TexturePtr = std::shared_ptr<const TextureData>;

}  // namespace pv
