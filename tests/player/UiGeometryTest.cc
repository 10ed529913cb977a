// UI image geometry: fills, rotation about the pivot, slices, and images drawn only where their
// sprite can show.
#include "app/player/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace pv {
namespace {

DrawUI rect(float x, float y, float w, float h) {
    DrawUI e;
    e.x = x, e.y = y, e.w = w, e.h = h;
    return e;
}

float area(const std::vector<UiVertex>& v) {
    float a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        a += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) *
             0.5f;
    return a;
}

// Is (px, py) inside one of the triangles?
bool covers(const std::vector<UiVertex>& v, float px, float py) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        auto side = [&](const UiVertex& a, const UiVertex& b) { return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x); };
        float d0 = side(v[i], v[i + 1]), d1 = side(v[i + 1], v[i + 2]), d2 = side(v[i + 2], v[i]);
        bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// Radial fills sweep by angle in the rect's own 0..1 square, so at every eighth (the corners and
// the edge middles) the filled area is exactly that share of the rect.
TEST(UiGeometry, FilledAreaFollowsTheFillAmountForEveryMethod) {
    struct Case {
        DrawUI::Fill fill;
        float amount;
    };
    const Case cases[] = {{DrawUI::Fill::None, 0.3f},      {DrawUI::Fill::Horizontal, 0.25f},
                          {DrawUI::Fill::Vertical, 0.6f},  {DrawUI::Fill::Radial360, 0.125f},
                          {DrawUI::Fill::Radial360, 0.5f}, {DrawUI::Fill::Radial360, 0.625f},
                          {DrawUI::Fill::Radial360, 1.0f}, {DrawUI::Fill::Horizontal, 1.7f}};
    for (const Case& c : cases) {
        for (int origin = 0; origin < 4; ++origin) {
            for (bool cw : {true, false}) {
                DrawUI e = rect(10, 20, 100, 60);
                e.fill = c.fill, e.fillAmount = c.amount, e.fillOrigin = origin, e.fillClockwise = cw;
                std::vector<UiVertex> v;
                appendImageTriangles(e, {}, v);
                float expected = 6000.0f * (c.fill == DrawUI::Fill::None ? 1.0f : std::min(c.amount, 1.0f));
                EXPECT_NEAR(area(v), expected, 1.0f) << int(c.fill) << " amount " << c.amount << " origin " << origin;
            }
        }
    }
}

TEST(UiGeometry, NothingForZeroFillEmptyRectOrInvisibleColour) {
    std::vector<UiVertex> v;
    DrawUI e = rect(0, 0, 50, 50);
    e.fill = DrawUI::Fill::Radial360;
    e.fillAmount = 0;
    appendImageTriangles(e, {}, v);
    e = rect(0, 0, 0, 50);
    appendImageTriangles(e, {}, v);
    e = rect(0, 0, 50, 50);
    e.color.a = 0;
    appendImageTriangles(e, {}, v);
    EXPECT_TRUE(v.empty());
}

TEST(UiGeometry, FillOriginsStartFromTheirSide) {
    struct Case {
        DrawUI::Fill fill;
        int origin;
        bool cw;
        float inX, inY, outX, outY;  // a point filled at 0.3 and one that is not (rect 0..100)
    };
    const Case cases[] = {
        {DrawUI::Fill::Horizontal, 0, true, 10, 50, 90, 50},  // from the left
        {DrawUI::Fill::Horizontal, 1, true, 90, 50, 10, 50},  // from the right
        {DrawUI::Fill::Vertical, 0, true, 50, 90, 50, 10},    // from the bottom (y is down)
        {DrawUI::Fill::Vertical, 1, true, 50, 10, 50, 90},    // from the top
        {DrawUI::Fill::Radial360, 0, true, 30, 90, 70, 90},   // bottom, turning clockwise to the left
        {DrawUI::Fill::Radial360, 0, false, 70, 90, 30, 90},  // bottom, turning to the right
        {DrawUI::Fill::Radial360, 2, true, 70, 10, 30, 10},   // top, clockwise to the right
        {DrawUI::Fill::Radial360, 1, true, 90, 70, 90, 30},   // right, clockwise downwards
        {DrawUI::Fill::Radial360, 3, true, 10, 30, 10, 70},   // left, clockwise upwards
    };
    for (const Case& c : cases) {
        DrawUI e = rect(0, 0, 100, 100);
        e.fill = c.fill, e.fillOrigin = c.origin, e.fillClockwise = c.cw, e.fillAmount = 0.3f;
        std::vector<UiVertex> v;
        appendImageTriangles(e, {}, v);
        EXPECT_TRUE(covers(v, c.inX, c.inY)) << int(c.fill) << " origin " << c.origin << " cw " << c.cw;
        EXPECT_FALSE(covers(v, c.outX, c.outY)) << int(c.fill) << " origin " << c.origin << " cw " << c.cw;
    }
}

TEST(UiGeometry, UvsFollowTheFilledPart) {
    DrawUI e = rect(0, 0, 100, 40);
    e.fill = DrawUI::Fill::Horizontal;
    e.fillAmount = 0.5f;
    std::vector<UiVertex> v;
    appendImageTriangles(e, {}, v);
    float maxU = 0;
    for (const auto& p : v) maxU = std::max(maxU, p.u);
    EXPECT_FLOAT_EQ(maxU, 0.5f);  // the sprite is cut, not squeezed
}

TEST(UiGeometry, RotationTurnsClockwiseAboutThePivotAndScalesWithTheTarget) {
    DrawUI e = rect(0, 0, 100, 20);
    e.pivotX = 0, e.pivotY = 0.5f;  // left middle
    e.rotationDeg = 90;
    UiTransform t;
    t.scaleX = t.scaleY = 2;
    std::vector<UiVertex> v;
    appendImageTriangles(e, t, v);
    // Turned clockwise on screen about (0, 20) in target pixels: the bar now hangs down from there.
    EXPECT_TRUE(covers(v, 0, 150));
    EXPECT_FALSE(covers(v, 150, 20));
    EXPECT_NEAR(area(v), 100 * 20 * 4, 1);
}

// A rounded panel's corners keep their size (times the UI scale) however large the panel is drawn,
// and shrink evenly both ways only when the rect is smaller than two borders.
TEST(UiGeometry, NineSlicedImageKeepsItsCornerSize) {
    auto sprite = std::make_shared<TextureData>();
    sprite->width = 40, sprite->height = 40;
    for (float& b : sprite->border) b = 10;
    struct Case {
        float w, h, scale;
        float cornerX, cornerY;  // drawn corner size in target pixels
        size_t quads;            // a middle of no width is left out
    } cases[] = {{200, 100, 1, 10, 10, 9}, {200, 100, 2, 20, 20, 9}, {12, 100, 1, 6, 6, 6}, {200, 30, 2, 15, 15, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.scale);
        DrawUI e = rect(5, 7, c.w, c.h);
        e.sprite = sprite;
        e.sliceScale = c.scale;
        std::vector<UiVertex> v;
        appendImageTriangles(e, UiTransform{}, v);
        ASSERT_EQ(v.size(), c.quads * 6u);
        EXPECT_NEAR(area(v), c.w * c.h, 0.01f);
        for (const UiVertex& p : v) {
            // Every vertex is on a slice line, with the uv of that line in the sprite.
            const float dx = p.x - 5, dy = p.y - 7;
            if (std::fabs(p.u - 0.25f) < 1e-5f) {
                EXPECT_NEAR(dx, c.cornerX, 1e-4f);
            } else if (std::fabs(p.u - 0.75f) < 1e-5f) {
                EXPECT_NEAR(dx, c.w - c.cornerX, 1e-4f);
            } else {
                EXPECT_TRUE(p.u == 0 ? dx == 0 : dx == c.w) << p.u;
            }
            if (std::fabs(p.v - 0.25f) < 1e-5f) {
                EXPECT_NEAR(dy, c.cornerY, 1e-4f);
            } else if (std::fabs(p.v - 0.75f) < 1e-5f) {
                EXPECT_NEAR(dy, c.h - c.cornerY, 1e-4f);
            }
        }
    }
    // Without a slice scale (a filled bar, a kept aspect) the sprite stretches whole.
    DrawUI e = rect(0, 0, 200, 100);
    e.sprite = sprite;
    std::vector<UiVertex> v;
    appendImageTriangles(e, UiTransform{}, v);
    EXPECT_EQ(v.size(), 6u);
}

// A size x size sprite, clear but for a ring of opaque texels between two radii round its centre.
std::shared_ptr<TextureData> ringSprite(int size, float inner, float outer) {
    auto t = std::make_shared<TextureData>();
    t->width = t->height = size;
    t->rgba.assign(size_t(size) * size_t(size) * 4, 0);
    t->repeat = false;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
            if (r >= inner && r <= outer) t->rgba[(size_t(y) * size + x) * 4 + 3] = 255;
        }
    return t;
}

TEST(SpriteCoverage, FindsTheTexelsThatShowInAnyRectangle) {
    auto t = ringSprite(64, 20, 28);  // texels (32 +- 20..28, 32)
    SpriteCoverage c(*t);
    EXPECT_TRUE(c.any(0, 0, 64, 64));
    EXPECT_FALSE(c.any(24, 24, 40, 40)) << "the hole in the middle";
    EXPECT_FALSE(c.any(0, 0, 8, 8)) << "a corner";
    EXPECT_TRUE(c.any(56, 30, 59, 34)) << "on the ring at the right";
    EXPECT_TRUE(c.any(-100, 30, 8, 34)) << "clamped to the sprite: the ring at the left";
    EXPECT_FALSE(c.any(70, 0, 90, 64)) << "outside the sprite";
    TextureData unpainted;
    unpainted.width = unpainted.height = 16;
    EXPECT_TRUE(SpriteCoverage(unpainted).any(0, 0, 1, 1)) << "no pixels to judge by: anywhere";
}

// Drawn by its coverage, an image leaves out what cannot show, and covers every pixel whose texel
// (or a neighbour the filter reads) is not clear: magnified, minified, turned, and nine-sliced.
TEST(UiGeometry, AnImageIsDrawnOverEveryPixelItsSpriteShowsAtAndNotOverItsClearParts) {
    const auto sprite = ringSprite(64, 13, 21);
    const SpriteCoverage cov(*sprite);
    struct Case {
        float size, rotation;
        bool hollow;  // the middle left out (minified, the filter reads too far round it)
        bool whole;   // drawn too small to leave anything out
    } cases[] = {{256, 0, true, false}, {128, 0, true, false}, {128, 30, true, false}, {40, 0, false, false},
                 {3, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " px, turned " << c.rotation);
        DrawUI e = rect(10, 20, c.size, c.size);
        e.sprite = sprite;
        e.rotationDeg = c.rotation;
        std::vector<UiVertex> v;
        appendImageTriangles(e, UiTransform{}, v, &cov);
        const float cx = 10 + c.size / 2, cy = 20 + c.size / 2, rad = c.rotation * Mathf::Deg2Rad;
        int missed = 0;
        for (float ly = 0.5f; ly < c.size; ly += 1)
            for (float lx = 0.5f; lx < c.size; lx += 1) {
                // The texel this pixel of the unturned rect shows, and the pixel where it lands turned.
                const int tx = int(lx / c.size * 64), ty = int(ly / c.size * 64);
                if (!sprite->rgba[(size_t(ty) * 64 + tx) * 4 + 3]) continue;
                const float dx = 10 + lx - cx, dy = 20 + ly - cy;
                const float px = cx + std::cos(rad) * dx - std::sin(rad) * dy, py = cy + std::sin(rad) * dx + std::cos(rad) * dy;
                missed += !covers(v, px, py);
            }
        EXPECT_EQ(missed, 0);
        const float whole = c.size * c.size;
        if (c.whole) {
            EXPECT_NEAR(area(v), whole, 0.01f);
        } else {
            EXPECT_LT(area(v), whole);
            EXPECT_FALSE(covers(v, 10.5f, 20.5f)) << "a corner";
        }
        if (c.hollow) {
            EXPECT_FALSE(covers(v, cx, cy)) << "the hole";
        }
    }
    // Nine-sliced: a frame whose middle is clear. Its border band is covered all round, the middle not.
    auto frame = std::make_shared<TextureData>();
    frame->width = frame->height = 64;
    frame->rgba.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 12 || y < 12 || x >= 52 || y >= 52) frame->rgba[(size_t(y) * 64 + x) * 4 + 3] = 255;
    for (float& b : frame->border) b = 16;
    const SpriteCoverage frameCov(*frame);
    DrawUI e = rect(0, 0, 200, 160);
    e.sprite = frame;
    e.sliceScale = 1;
    std::vector<UiVertex> v;
    appendImageTriangles(e, UiTransform{}, v, &frameCov);
    for (float t = 0.5f; t < 12; t += 1)
        for (float a = 0.5f; a < 200; a += 7) {
            EXPECT_TRUE(covers(v, a, t) && covers(v, a, 160 - t)) << a << "," << t;
            if (a < 160) {
                EXPECT_TRUE(covers(v, t, a) && covers(v, 200 - t, a)) << t << "," << a;
            }
        }
    EXPECT_FALSE(covers(v, 100, 80));
    EXPECT_LT(area(v), 200 * 160 * 0.5f);
}

}  // namespace
}  // namespace pv
