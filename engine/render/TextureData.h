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
    // width*height*4, row 0 at the top: set at once, or filled by `painter` on the first pixels().
    std::vector<uint8_t> rgba;
    std::function<void(std::vector<uint8_t>& rgba)> painter;
    bool repeat = true;  // wrap mode for world textures; sprites clamp
    bool filter = true;  // bilinear + mipmaps
    uint32_t version = 1;

    // The pixels, painted first if they are still to be made. Safe from any thread.
    const std::vector<uint8_t>& pixels() const;
    bool painted() const { return !painter || rgba.size() == size_t(width) * size_t(height) * 4; }

    Color pixel(int x, int y) const;
    // Alpha at normalised coordinates (u right, v up from the bottom), for alpha hit tests.
    float alphaAt(float u, float v) const;

private:
    std::shared_ptr<std::once_flag> paintOnce_ = std::make_shared<std::once_flag>();
};
using TexturePtr = std::shared_ptr<const TextureData>;

}  // namespace pv
