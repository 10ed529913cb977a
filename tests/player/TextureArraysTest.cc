// Mesh textures of one size in texture arrays: a block of still meshes with different textures is
// one batch and one draw, each member showing its own texture; textures that cannot join an
// array still draw; layers stay right when textures are freed, placed again and the array grows.
#include "app/player/TextureArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/player/GlRenderer.h"
#include "app/player/StaticBatcher.h"
#include "tests/player/PlayerTestScene.h"

namespace pv::test {
namespace {

// A texture of one colour; `filter` gives it mipmaps, so a small box on screen reads a lower level.
TexturePtr solid(Color c, int w = 8, int h = 8, bool filter = true, bool fits16Bit = false) {
    auto t = std::make_shared<TextureData>();
    t->width = w, t->height = h, t->filter = filter, t->fits16Bit = fits16Bit;
    for (int i = 0; i < w * h; ++i)
        t->rgba.insert(t->rgba.end(), {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255});
    return t;
}

DrawMesh texturedBox(Vector3 p, TexturePtr t, float size = 2) {
    DrawMesh m = unlitBox(p, size, Color::white());
    m.texture = std::move(t);
    return m;
}

// Lit and unlit, casting and non-casting members of one array share the batch: the casters'
// triangles first (the shadow map draws those only), an unlit member's layer stored as -1 - layer.
TEST(TextureArraysBatchTest, MeshesOfOneArrayMergeIntoOneBatchWithTheirLayersPerVertex) {
    auto a = std::make_shared<TextureData>(), b = std::make_shared<TextureData>(),
         odd = std::make_shared<TextureData>();
    DrawMesh unlitA = texturedBox({1, 0, 1}, a), litB = texturedBox({3, 0, 1}, b), shadowlessA = texturedBox({5, 0, 1}, a);
    litB.unlit = false;
    shadowlessA.unlit = false, shadowlessA.castShadows = false;
    std::vector<DrawMesh> frame = {unlitA, litB, shadowlessA, texturedBox({7, 0, 1}, odd)};
    int layerOfA = 0;
    StaticBatcher batcher;
    batcher.settleFrames = 2;
    batcher.placeTexture = [&](const TexturePtr& t) -> TextureSlot {
        if (t == a) return {0, layerOfA};
        if (t == b) return {0, 1};
        return {};  // not in an array: a batch of its own
    };
    for (int i = 0; i < 2; ++i) batcher.update(frame);
    ASSERT_EQ(batcher.batchCount(), 2u);
    const StaticBatch* arrayBatch = nullptr;
    for (const StaticBatch* s : batcher.batches()) {
        if (s->array >= 0) {
            arrayBatch = s;
        } else {
            EXPECT_EQ(s->texture, odd);
        }
    }
    ASSERT_NE(arrayBatch, nullptr);
    EXPECT_EQ(arrayBatch->members, 3u);
    EXPECT_FALSE(arrayBatch->unlit);
    EXPECT_TRUE(arrayBatch->castShadows);
    EXPECT_EQ(arrayBatch->textures, (std::vector<TexturePtr>{b, a}));
    const MeshPtr boxPtr = boxMesh(2);
    const MeshData& box = *boxPtr;
    const size_t n = box.positions.size();
    EXPECT_EQ(arrayBatch->casterIndices, box.indices.size()) << "only the lit box that casts";
    ASSERT_EQ(arrayBatch->mesh->layers.size(), 3 * n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(arrayBatch->mesh->layers[i], 1) << "the caster first";
        EXPECT_EQ(arrayBatch->mesh->layers[n + i], -1) << "unlit, layer 0";
        EXPECT_EQ(arrayBatch->mesh->layers[2 * n + i], 0);
        EXPECT_NEAR((arrayBatch->mesh->positions[i] - litB.world.multiplyPoint(box.positions[i])).magnitude(), 0, 1e-5f);
    }
    // A texture given another layer (freed and placed again) merges the batch again.
    const int64_t built = batcher.rebuilds;
    layerOfA = 2;
    batcher.update(frame);
    EXPECT_EQ(batcher.rebuilds, built + 1);
    for (const StaticBatch* s : batcher.batches()) {
        if (s->array >= 0) {
            EXPECT_EQ(s->mesh->layers[2 * n], 2);
        }
    }
}

class TextureArraysDrawTest : public GlFixture {
protected:
    // The camera at x = 10, so boxes 20 m ahead and up to 10 m to either side are in one 64 m block.
    static RenderFrame frame() {
        RenderFrame f = emptyFrame(160, 120);
        f.cameras[0].position = {10, 0, 0};
        return f;
    }
    static DrawMesh boxAhead(float x, TexturePtr t, float size = 2) { return texturedBox({10 + x, 0, 20}, t, size); }
    // Where a box x metres to the side lands on a 160x120 target.
    static float columnOf(float x) { return 80 + x / (20 * std::tan(30 * 3.14159265f / 180)) * 60; }
    // What a frame draws besides its meshes at quality 0 (the scaled scene's upscale).
    int drawsWithoutMeshes() {
        draw(emptyFrame(160, 120), 0);
        return renderer_->stats().drawCalls;
    }
    void expectColours(const Pixels& p, const std::vector<float>& xs, const std::vector<Color>& colours) {
        for (size_t i = 0; i < xs.size(); ++i) {
            const Color got = p.at(int(columnOf(xs[i])), 60);
            EXPECT_TRUE(near(got, colours[i])) << "box " << i << ": " << got.r << "," << got.g << "," << got.b;
        }
    }
};

// Different textures of one size and a mesh of colour only, still in one block: once merged, one
// draw, and every box still shows its own texture (far enough that the mip levels are read).
TEST_F(TextureArraysDrawTest, ABlockOfDifferentSameSizeTexturesIsOneDraw) {
    RenderFrame f = frame();
    const std::vector<Color> colours = {Color::red(), Color::green(), Color::blue(), {1, 1, 0, 1}, {1, 0, 1, 1}};
    const std::vector<float> xs = {-8, -4, 0, 4, 8};
    for (size_t i = 0; i < 4; ++i) f.meshes.push_back(boxAhead(xs[i], solid(colours[i], 16, 16)));
    f.meshes.push_back(boxAhead(xs[4], nullptr));  // colour only: a white layer
    f.meshes.back().color = colours[4];
    SCOPED_TRACE("loose");
    expectColours(draw(f, 0), xs, colours);
    for (int i = 0; i < 40; ++i) draw(f, 0);
    Pixels merged = draw(f, 0);
    const int draws = renderer_->stats().drawCalls, drawn = renderer_->stats().meshesDrawn;
    SCOPED_TRACE("merged");
    expectColours(merged, xs, colours);
    EXPECT_EQ(draws, drawsWithoutMeshes() + 1) << "four textures and none, one block, no shadows at quality 0";
    EXPECT_EQ(drawn, 5);
}

// The quality's mip filter reaches every filtered array: one made before the level changed, and
// one made after.
TEST_F(TextureArraysDrawTest, TheQualitysMipFilterReachesEveryArray) {
    auto minFilter = [&](int array) {
        GLint v = 0;
        glBindTexture(GL_TEXTURE_2D_ARRAY, renderer_->arrays().arrayId(array));
        glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, &v);
        return v;
    };
    RenderFrame f = frame();
    f.meshes = {boxAhead(-4, solid(Color::red(), 16, 16))};
    draw(f, 3);
    ASSERT_EQ(renderer_->arrays().arrayCount(), 1u);
    EXPECT_EQ(minFilter(0), GL_LINEAR_MIPMAP_LINEAR);
    draw(f, 1);
    EXPECT_EQ(minFilter(0), GL_LINEAR_MIPMAP_NEAREST) << "made before the change";
    f.meshes.push_back(boxAhead(4, solid(Color::green(), 32, 32)));  // another size: a new array
    draw(f, 1);
    ASSERT_EQ(renderer_->arrays().arrayCount(), 2u);
    EXPECT_EQ(minFilter(1), GL_LINEAR_MIPMAP_NEAREST) << "made after it";
    draw(f, 2);
    EXPECT_EQ(minFilter(0), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(minFilter(1), GL_LINEAR_MIPMAP_LINEAR);
}

// A texture whose size is not a power of two keeps its own GL texture and batch, beside a block
// drawn from an array; textures without mipmaps join arrays of their own.
TEST_F(TextureArraysDrawTest, TexturesThatCannotJoinAnArrayStillDraw) {
    RenderFrame f = frame();
    const std::vector<Color> colours = {Color::red(), Color::green(), Color::blue(), {1, 0, 1, 1}};
    const std::vector<float> xs = {-6, -2, 2, 6};
    f.meshes = {boxAhead(xs[0], solid(colours[0], 3, 5)),  // odd size: plain texture
                boxAhead(xs[1], solid(colours[1], 8, 8)),
                boxAhead(xs[2], solid(colours[2], 8, 8, false)),  // no mipmaps: another array
                boxAhead(xs[3], solid(colours[3], 4, 16))};
    for (int i = 0; i < 40; ++i) {
        Pixels p = draw(f, 0);
        if (i != 0 && i != 39) continue;
        SCOPED_TRACE(i == 0 ? "loose" : "merged");
        expectColours(p, xs, colours);
    }
    const int draws = renderer_->stats().drawCalls;
    EXPECT_EQ(draws, drawsWithoutMeshes() + 4);
    EXPECT_FALSE(TextureArrays::fits(*solid(colours[0], 3, 5)));
}

// A small repeating texture shares the larger layers of an array, repeated across its layer and
// sampled at a part of its uvs: it shows as the same texture drawn the plain way (a size that is
// not a power of two), cell for cell, its quadrants the right way round, loose and merged.
TEST_F(TextureArraysDrawTest, SmallRepeatingTexturesShowTheSameInALargerLayer) {
    // Quadrants: red top left, green top right, blue bottom left, yellow bottom right.
    auto quadrants = [](int size) {
        auto t = std::make_shared<TextureData>();
        t->width = t->height = size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool right = x >= size / 2, bottom = y >= size / 2;
                t->rgba.insert(t->rgba.end(), {uint8_t(!bottom || right ? 255 : 0), uint8_t(right ? 255 : 0),
                                               uint8_t(bottom && !right ? 255 : 0), 255});
            }
        return t;
    };
    auto small = quadrants(32), plain = quadrants(48);
    EXPECT_TRUE(TextureArrays::fits(*small));
    EXPECT_FALSE(TextureArrays::fits(*plain));
    RenderFrame f = frame();
    f.meshes = {texturedBox({10 - 0.8f, 0, 4}, small, 1), texturedBox({10 + 0.8f, 0, 4}, plain, 1)};
    for (DrawMesh& m : f.meshes) m.textureScale = {2, 2};  // each face shows the texture 2 x 2 times
    for (int i = 0; i < 40; ++i) {
        Pixels p = draw(f, 2, 320, 240);
        if (i != 0 && i != 39) continue;
        SCOPED_TRACE(i == 0 ? "loose" : "merged");
        // The faces at z = 3.5, 59.4 pixels a metre: 4 x 4 cells of 14.8 pixels each.
        const float cell = 59.4f / 4;
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx) {
                const int y = int(120 - 29.7f + cell * (float(cy) + 0.5f));
                const int xl = int(160 - 1.3f * 59.4f + cell * (float(cx) + 0.5f)), xr = xl + int(1.6f * 59.4f);
                const Color a = p.at(xl, y), b = p.at(xr, y);
                EXPECT_TRUE(near(a, b, 0.1f)) << "cell " << cx << "," << cy << ": " << a.r << "," << a.g << "," << a.b
                                              << " / " << b.r << "," << b.g << "," << b.b;
                if (cy == 0 && cx < 3) {
                    EXPECT_FALSE(near(a, p.at(int(float(xl) + cell), y), 0.3f)) << "cells alternate";
                }
            }
        EXPECT_TRUE(near(p.at(int(160 - 1.3f * 59.4f + cell * 0.5f), int(120 - 29.7f + cell * 0.5f)), Color::red(), 0.1f))
            << "the top left cell shows the top left quadrant";
    }
}

// Textures are freed when unused and others take their layers; an array that runs out of layers
// is made anew, larger, with the layers it had copied over. Every box keeps its own colour,
// loose and merged, before and after; in RGBA8 arrays and in 16-bit ones.
class TextureArraysGrowTest : public TextureArraysDrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TextureArraysGrowTest, LayersSurviveEvictionPlacingAgainAndGrowing) {
    const bool fits16Bit = GetParam();
    auto solid = [&](Color c, int w, int h) { return test::solid(c, w, h, true, fits16Bit); };
    RenderFrame f = frame();
    const std::vector<float> xs = {-7, -5, -3, -1, 1, 3, 5, 7};
    std::vector<Color> colours;
    for (int i = 0; i < 8; ++i) colours.push_back({float(i & 1), float((i >> 1) & 1), float(i >= 4 ? 1 : 0.5f), 1});
    std::vector<TexturePtr> textures;
    for (const Color& c : colours) textures.push_back(solid(c, 32, 32));
    auto boxes = [&](size_t count) {
        f.meshes.clear();
        for (size_t i = 0; i < count; ++i) f.meshes.push_back(boxAhead(xs[i], textures[i], 1.5f));
    };
    const TextureArrays& arrays = renderer_->arrays();
    const int64_t grows = arrays.grows;
    boxes(2);
    for (int i = 0; i < 40; ++i) draw(f, 0);
    boxes(8);  // six more in a full array: it grows while the first two are merged
    {
        SCOPED_TRACE("grown");
        Pixels p = draw(f, 0);
        expectColours(p, xs, colours);
    }
    EXPECT_GT(arrays.grows, grows);
    for (int i = 0; i < 40; ++i) draw(f, 0);
    {
        SCOPED_TRACE("grown, merged");
        expectColours(draw(f, 0), xs, colours);
    }

    // The first four go away long enough to be freed; four new textures take their layers, then
    // the first four come back and are placed (and painted) again.
    renderer_->evictAfterFrames = 10;
    std::vector<TexturePtr> first(textures.begin(), textures.begin() + 4);
    std::vector<Color> firstColours(colours.begin(), colours.begin() + 4);
    for (int i = 0; i < 4; ++i) {
        colours[size_t(i)] = {colours[size_t(i)].g, colours[size_t(i)].b, colours[size_t(i)].r, 1};
        textures[size_t(i)] = nullptr;
    }
    boxes(0);
    for (size_t i = 4; i < 8; ++i) f.meshes.push_back(boxAhead(xs[i], textures[i], 1.5f));
    for (int i = 0; i < 130; ++i) draw(f, 0);  // unused layers are looked for every 120 frames
    for (int i = 0; i < 4; ++i) textures[size_t(i)] = solid(colours[size_t(i)], 32, 32);
    boxes(8);
    for (int i = 0; i < 40; ++i) draw(f, 0);
    {
        SCOPED_TRACE("new textures in freed layers, merged");
        expectColours(draw(f, 0), xs, colours);
    }
    for (int i = 0; i < 4; ++i) textures[size_t(i)] = first[size_t(i)], colours[size_t(i)] = firstColours[size_t(i)];
    boxes(8);
    {
        SCOPED_TRACE("the first back, loose");
        expectColours(draw(f, 0), xs, colours);
    }
    for (int i = 0; i < 40; ++i) draw(f, 0);
    Pixels back = draw(f, 0);
    renderer_->evictAfterFrames = 600;
    SCOPED_TRACE("the first back, merged");
    expectColours(back, xs, colours);
    for (size_t i = 0; i < arrays.arrayCount(); ++i) {
        if (arrays.arrayId(int(i))) {
            EXPECT_EQ(arrays.arrayFormat(int(i)), fits16Bit ? GLenum(GL_RGB565) : GLenum(GL_RGBA8));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureArraysGrowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Rgb565" : "Rgba8"; });

// Each channel to its nearest 16-bit step, packed red high, blue low.
TEST(TextureArraysRgb565Test, ChannelsRoundToTheNearestStep) {
    struct Case {
        uint8_t r, g, b;
        uint16_t packed;
    };
    const std::vector<Case> cases = {{0, 0, 0, 0},          {255, 255, 255, 0xffff}, {255, 0, 0, 0xf800},
                                     {0, 255, 0, 0x07e0},   {0, 0, 255, 0x001f},     {128, 128, 128, 0x8410},
                                     {4, 2, 4, 0x0000},     {5, 3, 5, 0x0821}};  // 4/255 is under half a step of 1/31
    for (const Case& c : cases) {
        const uint8_t texel[4] = {c.r, c.g, c.b, 17};
        EXPECT_EQ(TextureArrays::toRgb565(texel, 1)[0], c.packed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// Dithered, a flat area keeps its mean to within half a level where plain rounding moves it up to
// half a step (4 levels), and every texel stays on one of the two steps either side of its colour.
TEST(TextureArraysRgb565Test, DitheringKeepsAnAreasMeanColour) {
    const std::vector<std::array<uint8_t, 3>> colours = {{4, 2, 251}, {59, 59, 59}, {128, 200, 17}};
    const int w = 32, h = 16;
    for (const auto& c : colours) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        const std::vector<uint16_t> out = TextureArrays::toRgb565Dithered(rgba.data(), w, h);
        ASSERT_EQ(out.size(), size_t(w * h));
        const int shift[3] = {11, 5, 0}, steps[3] = {31, 63, 31};
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (uint16_t t : out) {
                const int s = (t >> shift[k]) & steps[k];
                const double v = s * 255.0 / steps[k];
                EXPECT_LT(std::fabs(v - c[size_t(k)]), 255.0 / steps[k] + 1e-9) << "channel " << k;
                sum += v;
            }
            EXPECT_NEAR(sum / double(w * h), c[size_t(k)], 0.5) << int(c[0]) << "," << int(c[1]) << "," << int(c[2])
                                                                 << " channel " << k;
        }
    }
}

// Textures that fit 16-bit colour go into 16-bit arrays, others of the same size into RGBA8 ones:
// each box shows its colour, the 16-bit one rounded to its steps at every mip level read, the
// other exactly.
TEST_F(TextureArraysDrawTest, TexturesThatFit16BitColourShareA16BitArray) {
    RenderFrame f = frame();
    const Color c{4 / 255.0f, 2 / 255.0f, 251 / 255.0f, 1};  // half a 16-bit step off, or nearly
    const Color rounded{0, 0, 1, 1};
    f.meshes = {boxAhead(-4, solid(c, 64, 64, true, true)), boxAhead(4, solid(c, 64, 64, true, false))};
    for (int i = 0; i < 40; ++i) {
        Pixels p = draw(f, 0);
        if (i != 0 && i != 39) continue;
        SCOPED_TRACE(i == 0 ? "loose" : "merged");
        const Color sixteen = p.at(int(columnOf(-4)), 60), full = p.at(int(columnOf(4)), 60);
        EXPECT_TRUE(near(sixteen, rounded, 0.01f)) << sixteen.r << "," << sixteen.g << "," << sixteen.b;
        EXPECT_TRUE(near(full, c, 0.01f)) << full.r << "," << full.g << "," << full.b;
    }
    const TextureArrays& arrays = renderer_->arrays();
    std::vector<GLenum> formats;
    for (size_t i = 0; i < arrays.arrayCount(); ++i) formats.push_back(arrays.arrayFormat(int(i)));
    EXPECT_EQ(std::count(formats.begin(), formats.end(), GLenum(GL_RGB565)), 1);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), GLenum(GL_RGBA8)), 1);
}

// A texture with see-through texels placed in a 16-bit array makes it RGBA8: the layers already
// there are painted and uploaded again and keep their colours, and the new one's clear texels are
// cut out (the background shows through them).
TEST_F(TextureArraysDrawTest, ATextureWithAlphaMakesItsSixteenBitArrayFullColour) {
    RenderFrame f = frame();
    const Color background = f.cameras[0].background;
    auto painted = std::make_shared<TextureData>();  // painted again after its pixels were dropped
    painted->width = painted->height = 32, painted->fits16Bit = true;
    painted->painter = [](std::vector<uint8_t>& rgba) {
        rgba.clear();
        for (int i = 0; i < 32 * 32; ++i) rgba.insert(rgba.end(), {255, 0, 0, 255});
    };
    auto halfClear = std::make_shared<TextureData>();  // the left half clear, the right half green
    halfClear->width = halfClear->height = 32, halfClear->fits16Bit = true;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) halfClear->rgba.insert(halfClear->rgba.end(), {0, 255, 0, uint8_t(x < 16 ? 0 : 255)});
    f.meshes = {boxAhead(-5, painted, 3)};
    for (int i = 0; i < 40; ++i) draw(f, 0);
    const TextureArrays& arrays = renderer_->arrays();
    ASSERT_EQ(arrays.arrayCount(), 1u);
    EXPECT_EQ(arrays.arrayFormat(0), GLenum(GL_RGB565));
    EXPECT_FALSE(painted->painted()) << "its pixels dropped once uploaded";
    f.meshes.push_back(boxAhead(5, halfClear, 3));
    for (int i = 0; i < 40; ++i) {
        Pixels p = draw(f, 0);
        if (i != 0 && i != 39) continue;
        SCOPED_TRACE(i == 0 ? "loose" : "merged");
        EXPECT_EQ(arrays.arrayCount(), 1u) << "the same array, its layers kept";
        EXPECT_EQ(arrays.arrayFormat(0), GLenum(GL_RGBA8));
        EXPECT_TRUE(near(p.at(int(columnOf(-5)), 60), Color::red()));
        // One side of the textured face shows the green half, the other the background.
        const Color a = p.at(int(columnOf(4.25f)), 60), b = p.at(int(columnOf(5.75f)), 60);
        EXPECT_TRUE((near(a, Color::green()) && near(b, background)) || (near(b, Color::green()) && near(a, background)))
            << a.r << "," << a.g << "," << a.b << " / " << b.r << "," << b.g << "," << b.b;
    }
}

// A large array that runs out of layers is not copied into a larger one: the textures that come
// later start another array of their kind, and draw right, loose and merged.
TEST_F(TextureArraysDrawTest, ALargeFullArrayIsFollowedByAnother) {
    RenderFrame f = frame();
    std::vector<TexturePtr> behind;
    for (int i = 0; i < 40; ++i) behind.push_back(solid({float(i) / 40, 0.5f, 0.5f, 1}, 64, 64));
    for (const TexturePtr& t : behind) f.meshes.push_back(texturedBox({10, 0, -20}, t));  // placed, out of view
    const std::vector<float> xs = {-6, -2, 2, 6};
    const std::vector<Color> colours = {Color::red(), Color::green(), Color::blue(), {1, 1, 0, 1}};
    f.meshes.push_back(boxAhead(xs[0], solid(colours[0], 64, 64)));
    const size_t arrays = renderer_->arrays().arrayCount();
    for (int i = 0; i < 40; ++i) draw(f, 0);
    for (size_t i = 1; i < xs.size(); ++i) f.meshes.push_back(boxAhead(xs[i], solid(colours[i], 64, 64)));
    for (int i = 0; i < 20; ++i) f.meshes.push_back(texturedBox({10, 0, -20}, solid({0.5f, float(i) / 20, 0.5f, 1}, 64, 64)));
    for (int i = 0; i < 40; ++i) {
        Pixels p = draw(f, 0);
        if (i != 0 && i != 39) continue;
        SCOPED_TRACE(i == 0 ? "loose" : "merged");
        expectColours(p, xs, colours);
    }
    EXPECT_GT(renderer_->arrays().arrayCount(), arrays);
}

}  // namespace
}  // namespace pv::test
