/*
 * Generates textures from JSON descriptions with Assets::texture and checks their size, that a
 * second generation gives identical bytes, that asphalt tiles, and that bad descriptions throw
 * EngineError. The last test goes below Assets and compares the fast noise and channel rounding
 * with the plain formulas, bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "content/procedural/Canvas.h"
#include "content/procedural/Random.h"
#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

using namespace pv;

namespace {

struct TextureCase {
    const char* desc;
    int width, height;
};

// Where a description gives no width and height, the row pins the generator's default size, such
// as 4 x 256 for a gradient or 512 x 256 for paint.
const TextureCase kTextures[] = {
    {R"({"type": "solid", "color": "#336699"})", 4, 4},
    {R"({"type": "stripes", "colors": ["#ffffff", "#d02020", "#000000"], "band": 8})", 128, 128},
    {R"({"type": "checker", "cells": 4, "width": 64, "height": 32})", 64, 32},
    {R"({"type": "gradient"})", 4, 256},
    {R"({"type": "windows", "rows": 4, "cols": 4, "litFraction": 0.5})", 256, 256},
    {R"({"type": "lanes", "lanes": 3})", 256, 256},
    {R"({"type": "asphalt"})", 256, 256},
    {R"({"type": "pavement"})", 256, 256},
    {R"({"type": "grass", "width": 64, "height": 64})", 64, 64},
    {R"({"type": "water"})", 256, 256},
    {R"({"type": "paint", "base": "#d04020", "pattern": "wave"})", 512, 256},
    {R"({"type": "palette", "preset": "trafficcone"})", 128, 128},
};

class EveryTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(EveryTexture, HasItsSizeAndIsRepeatable) {
    const TextureCase& c = GetParam();
    nlohmann::json d = nlohmann::json::parse(c.desc);
    TexturePtr t = Assets::texture(d);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.width);
    EXPECT_EQ(t->height, c.height);
    // Four bytes a pixel: the 64 x 32 checker must hold 8192.
    ASSERT_EQ(t->pixels().size(), size_t(c.width) * size_t(c.height) * 4);
    // Made again from scratch, the same description gives the same bytes.
    Assets::clearCache();
    // t still holds the first result, so this compares two separate generations.
    EXPECT_EQ(Assets::texture(d)->pixels(), t->pixels());
}

INSTANTIATE_TEST_SUITE_P(Procedural, EveryTexture, ::testing::ValuesIn(kTextures));

TEST(ProceduralTextureTest, SolidIsItsColourAndWorldTexturesTile) {
    TexturePtr t = Assets::texture({{"texture", "solid"}, {"color", "#ff8000"}});
    // The bytes ff, 80 and 00 are 255, 128 and 0, which read back as 1, 128/255 (about 0.502) and
    // 0. Alpha is 1 as the colour gives none.
    EXPECT_EQ(t->pixel(1, 2), (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_TRUE(t->repeat);
    // Asphalt noise wraps: the left column continues from the right one.
    TexturePtr a = Assets::texture("asphalt");
    // Both sums run over all rows: seam across the wrap from the last column to the first, inside
    // between two adjacent columns as the measure of ordinary variation.
    float seam = 0, inside = 0;
    for (int y = 0; y < a->height; ++y) {
        seam += std::fabs(a->pixel(0, y).r - a->pixel(a->width - 1, y).r);
        inside += std::fabs(a->pixel(100, y).r - a->pixel(101, y).r);
    }
    // Over 256 rows the extra 1 allows about 1/256 a row, roughly one byte step, so a very smooth
    // texture does not fail on rounding.
    EXPECT_LT(seam, inside * 2 + 1) << "no visible seam where the texture repeats";
}

TEST(ProceduralTextureTest, RejectsBadParameters) {
    const char* bad[] = {
        R"({"type": "solid", "color": "orange"})",   R"({"type": "stripes", "colors": []})",
        R"({"type": "checker", "width": 0})",        R"({"type": "windows", "litFraction": 2})",
        R"({"type": "paint", "pattern": "polka"})",  R"({"type": "palette", "preset": "spaceship"})",
        R"({"type": "grass", "colour": "#00ff00"})",
    };
    for (const char* d : bad) EXPECT_THROW(Assets::texture(nlohmann::json::parse(d)), EngineError) << d;
}

// The texture generators hash each noise lattice once and round channels without a library call;
// both must give exactly the bytes of the plain formulas, or every saved screenshot would shift.
TEST(ProceduralTextureTest, FastNoiseAndRoundingGiveThePlainFormulasBits) {
    struct NoiseCase {
        uint64_t seed;
        int base, octaves;
    };
    for (NoiseCase c : {NoiseCase{1, 8, 3}, NoiseCase{7, 16, 3}, NoiseCase{14, 32, 2}, NoiseCase{11, 4, 2}}) {
        procedural::TileFractal fast(c.seed, c.base, c.octaves);
        // The 97 steps take u and v from -2.5/92, about -0.027, to 93.5/92, about 1.016, so both
        // sides of the 0 to 1 tile are sampled.
        for (int y = 0; y < 97; ++y)
            for (int x = 0; x < 97; ++x) {
                // Pixel centres, the tile's edges and a little outside them (wrapping).
                float u = (float(x) - 2.5f) / 92.0f, v = (float(y) - 2.5f) / 92.0f;
                float want = procedural::tileFractal(c.seed, u, v, c.base, c.octaves);
                // Comparing the bits is stricter than ==, which takes 0 and -0 as equal.
                ASSERT_EQ(std::bit_cast<uint32_t>(fast(u, v)), std::bit_cast<uint32_t>(want))
                    << "seed " << c.seed << " at " << u << ", " << v;
            }
    }
    // Around every half step of 1/255, where rounding decides, and the clamped ends.
    for (int k = 0; k <= 255; ++k)
        for (int ulps = -3; ulps <= 3; ++ulps) {
            // Dividing in double and narrowing once gives the float nearest the half step. For k =
            // 127 that is exactly 0.5; for k = 255 it is just above 1 and tests the clamp.
            float f = float((double(k) + 0.5) / 255.0);
            // Moves f by up to three neighbouring floats, down for negative ulps and up for
            // positive.
            for (int i = 0; i < std::abs(ulps); ++i) f = std::nextafter(f, ulps < 0 ? 0.0f : 2.0f);
            // lround takes halves away from zero: 0.5 * 255 = 127.5 gives 128, while the next
            // float below 0.5 gives 127.
            long want = std::lround(Mathf::clamp01(f) * 255.0f);
            ASSERT_EQ(int(procedural::channelByte(f)), int(uint8_t(want))) << f;
        }
    EXPECT_EQ(procedural::channelByte(-1.0f), 0);
    EXPECT_EQ(procedural::channelByte(7.0f), 255);
    // Converting a NaN to an integer is undefined in C++, so the expected 0 is fixed here on its
    // own, outside the comparison with lround.
    EXPECT_EQ(procedural::channelByte(std::nanf("")), 0);
}

}  // namespace
