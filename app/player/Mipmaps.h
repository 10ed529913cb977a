#pragma once
// A texture's mipmap levels made on the CPU and uploaded level by level. The driver's own
// glGenerateMipmap draws each level with a blit, and a software driver compiles that blit's
// shaders the first time (about 100 ms, on the first frame of the game); filtering here costs
// well under a millisecond for a 256x256 texture and gives the levels Mesa's software driver
// gives, byte for byte at even sizes and within 1 at odd ones (see halveRgba).
#include <cstdint>
#include <vector>

namespace pv {

// The level below an RGBA8 image `w` x `h` (row 0 first): max(1, w / 2) x max(1, h / 2), each
// texel a bilinear sample at its centre, as a linear blit from the level above makes it: across
// first, then down, with 8-bit weights and each step rounded. For even sizes that is the mean of
// 2x2 texels, rounded after each pair.
std::vector<uint8_t> halveRgba(const std::vector<uint8_t>& src, int w, int h, int& outW, int& outH);

// Levels from `w` x `h` down to 1x1: what glTexStorage2D allocates for a mipmapped texture.
int mipLevels(int w, int h);

// Fills levels 1.. of the bound GL_TEXTURE_2D, whose storage holds every level (glTexStorage2D
// with mipLevels), from level 0's pixels `rgba`, `w` x `h`. Storage made once for all levels is
// the texture's only copy in the driver; levels given one by one with glTexImage2D would each be
// kept apart until the first draw copies them together.
void uploadMipmaps(const std::vector<uint8_t>& rgba, int w, int h);

}  // namespace pv
