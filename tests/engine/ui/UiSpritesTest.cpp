// UI sprites carry a real alpha mask: shapes are opaque inside, transparent outside.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

namespace pv::procedural {
// Declared by hand, so namespace, name and parameters must match the definition or the test will
// not link.
std::vector<std::string> iconNames();
}

using namespace pv;

namespace {

// Share of pixels, from 0 to 1, whose alpha is over one half. The texture needs at least one
// pixel, since the count is divided by width times height.
float opaqueShare(const TextureData& t) {
    int n = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) n += t.pixel(x, y).a > 0.5f;
    return float(n) / float(t.width * t.height);
}

TEST(UiSprites, ShapesAreOpaqueInsideAndClearOutside) {
    TexturePtr disc = Assets::texture({{"type", "circle"}, {"size", 64}});
    EXPECT_FLOAT_EQ(disc->alphaAt(0.5f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(disc->alphaAt(0, 0), 0.0f);
    EXPECT_FALSE(disc->repeat);  // sprites clamp
    TexturePtr ring = Assets::texture({{"type", "ring"}, {"size", 64}, {"thickness", 8}});
    EXPECT_FLOAT_EQ(ring->alphaAt(0.5f, 0.5f), 0.0f);
    // 0.97 is 0.47 * 64, about 30 px from the centre, inside the 8 px band that runs from 24 to
    // 32.
    EXPECT_FLOAT_EQ(ring->alphaAt(0.5f, 0.97f), 1.0f);
    TexturePtr rr = Assets::texture({{"type", "roundrect"}, {"width", 120}, {"height", 60}, {"radius", 20}});
    EXPECT_EQ(rr->width, 120);
    EXPECT_FLOAT_EQ(rr->alphaAt(0, 0), 0.0f);
    // Halfway along a long side and 1.2 px in from it, where the edge is straight and the rounding
    // does not reach.
    EXPECT_FLOAT_EQ(rr->alphaAt(0.5f, 0.02f), 1.0f);
    TexturePtr arrow = Assets::texture({{"type", "arrow"}, {"size", 64}, {"direction", "right"}});
    EXPECT_GT(arrow->alphaAt(0.9f, 0.5f), 0.5f);  // the tip points right
    EXPECT_FLOAT_EQ(arrow->alphaAt(0.1f, 0.9f), 0.0f);
}

TEST(UiSprites, EveryIconHasAShapeAndClearCorners) {
    std::vector<std::string> names = procedural::iconNames();
    // Guards against an icon being dropped or renamed; the loop below covers whatever the list
    // holds, so a new icon is checked without editing this test.
    for (const char* want : {"pause", "home", "restart", "next", "play", "lock", "coin", "star", "gear",
                             "speaker", "music", "share", "close", "left", "right", "pedal", "steering"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        TexturePtr t = Assets::texture({{"type", "icon"}, {"name", n}, {"size", 64}});
        float share = opaqueShare(*t);
        // Of 64 * 64 = 4096 pixels, at least 164 and at most 3686 must be opaque, so neither a
        // blank image nor a filled square passes.
        EXPECT_GT(share, 0.04f);
        EXPECT_LT(share, 0.9f);
        for (auto [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
            EXPECT_FLOAT_EQ(t->alphaAt(u, v), 0.0f);
    }
}

TEST(UiSprites, BadDescriptionsNameTheProblem) {
    try {
        Assets::texture({{"type", "icon"}, {"name", "rocket"}});
        FAIL();
    } catch (const EngineError& e) {
        // The message has to quote the names that do exist, with "pause" standing for the list.
        EXPECT_NE(std::string(e.what()).find("\"pause\""), std::string::npos) << e.what();
    }
    // An unknown key is an error and is not ignored, so a misspelt setting cannot pass unnoticed.
    EXPECT_THROW(Assets::texture({{"type", "circle"}, {"radious", 3}}), EngineError);
    EXPECT_THROW(Assets::texture({{"type", "circle"}, {"size", 1}}), EngineError);
}

}  // namespace
