// The renderer drawing hand-made frames offscreen, checked at known pixels with a tolerance.
#include "app/player/GlRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/player/GpuCache.h"
#include "app/player/PngWriter.h"
#include "app/player/TextureArrays.h"
#include "tests/player/PlayerTestScene.h"

namespace pv::test {
namespace {

class GlRendererTest : public GlFixture {};

TEST_F(GlRendererTest, ClearsToTheCameraBackgroundAndBlackWithoutCameras) {
    RenderFrame f = emptyFrame(160, 120, {0.2f, 0.4f, 0.8f, 1});
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(0, 0), {0.2f, 0.4f, 0.8f}));
    EXPECT_TRUE(near(p.at(159, 119), {0.2f, 0.4f, 0.8f}));

    f.cameras.clear();
    p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {0, 0, 0}));
}

TEST_F(GlRendererTest, UnlitRedBoxAheadFillsTheCentreOnly) {
    RenderFrame f = emptyFrame(160, 120);
    f.meshes.push_back(unlitBox({0, 0, 5}));
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {1, 0, 0})) << p.at(80, 60).r << "," << p.at(80, 60).g;
    EXPECT_TRUE(near(p.at(5, 5), {0.2f, 0.4f, 0.8f}));

    // Behind the camera: culled, nothing drawn.
    f.meshes[0].world = at({0, 0, -5});
    p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {0.2f, 0.4f, 0.8f}));
    EXPECT_EQ(renderer_->stats().meshesDrawn, 0);
    EXPECT_EQ(renderer_->stats().meshesCulled, 1);
}

TEST_F(GlRendererTest, SunLightsTheFaceTurnedToItAndAmbientTheRest) {
    RenderFrame f = emptyFrame(160, 120);
    f.ambient = {0.2f, 0.2f, 0.2f, 1};
    DrawMesh m;
    m.mesh = boxMesh(1);
    m.world = at({0, 0, 4});
    m.color = Color::white();
    f.meshes.push_back(m);
    f.sun.direction = {0, 0, 1};  // travels away from the camera: the face we see is lit
    Pixels lit = draw(f, 1);
    f.sun.direction = {0, 0, -1};  // toward the camera: we see the face in shade
    Pixels shade = draw(f, 1);
    EXPECT_GT(lit.at(80, 60).r, 0.9f);
    EXPECT_NEAR(shade.at(80, 60).r, 0.2f, 0.05f);
}

TEST_F(GlRendererTest, FogBlendsFarMeshesIntoTheFogColour) {
    RenderFrame f = emptyFrame(160, 120);
    f.fog = true;
    f.fogColor = {0, 1, 0, 1};
    f.fogStart = 10, f.fogEnd = 50;
    f.meshes.push_back(unlitBox({0, 0, 80}, 8));
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {0, 1, 0})) << p.at(80, 60).r << "," << p.at(80, 60).g;
}

// A draw that starts before the fog and runs on past it is fogged where it is far: a mesh leaves
// fog out of its program only when all of it is nearer than the fog's start. Loose and merged alike.
TEST_F(GlRendererTest, FogReachesTheFarEndOfAMeshThatStartsBeforeIt) {
    RenderFrame f = emptyFrame(160, 120);
    f.fog = true;
    f.fogColor = {0, 1, 0, 1};
    f.fogStart = 10, f.fogEnd = 50;
    f.sun.shadows = false;
    DrawMesh strip = unlitBox({0, -2, 32});
    strip.world = at({0, -2.5f, 32}, {4, 1, 56});  // a floor from 4 m to 60 m ahead, 2 m under the eye
    f.meshes = {strip};
    auto expectFogged = [](const Pixels& p) {
        // 2 m under the eye: about 40 m ahead 5 rows under the centre (mostly fog), 5 m ahead 44.
        const Color far = p.at(80, 65);
        EXPECT_TRUE(far.g > 0.6f && far.r < 0.4f) << far.r << "," << far.g;
        EXPECT_TRUE(near(p.at(80, 104), {1, 0, 0})) << p.at(80, 104).r << "," << p.at(80, 104).g;
    };
    SCOPED_TRACE("loose");
    expectFogged(draw(f));
    for (int i = 0; i < 40; ++i) draw(f);  // stands still: merged
    SCOPED_TRACE("merged");
    expectFogged(draw(f));
}

TEST_F(GlRendererTest, TexturesTintByColourWithMeshUvsUpFromTheBottom) {
    // 1x2 texture: top row blue, bottom row white. The camera sees the -z face of a box.
    auto t = std::make_shared<TextureData>();
    t->width = 1, t->height = 2;
    t->rgba = {0, 0, 255, 255, 255, 255, 255, 255};
    t->filter = false;
    t->repeat = false;
    RenderFrame f = emptyFrame(160, 120);
    DrawMesh m;
    m.mesh = boxMesh(2);
    m.world = at({0, 0, 3});
    m.texture = t;
    m.color = {1, 1, 0, 1};  // yellow x white = yellow; yellow x blue = black
    m.unlit = true;
    f.meshes.push_back(m);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 75), {1, 1, 0})) << "lower half shows the bottom row";
    EXPECT_TRUE(near(p.at(80, 45), {0, 0, 0})) << "upper half shows the top row";
}

// A texture with see-through texels (a fence, leaves) on an opaque mesh: those texels show what is
// behind, the others draw and hide it; the same once the mesh has stood still long enough to be
// merged into a static batch.
TEST_F(GlRendererTest, CutOutTexelsShowWhatIsBehindThem) {
    auto t = std::make_shared<TextureData>();
    t->width = 2, t->height = 1;
    t->rgba = {255, 255, 255, 255, 255, 255, 255, 0};  // one half opaque, one half clear
    t->filter = false, t->repeat = false;
    RenderFrame f = emptyFrame(160, 120);
    DrawMesh front = unlitBox({0, 0, 3}, 2, Color::blue());
    front.texture = t;
    f.meshes = {unlitBox({0, 0, 20}, 20, Color::green()), front};
    for (int frame = 0; frame < 40; ++frame) {
        Pixels p = draw(f);
        if (frame != 0 && frame != 39) continue;
        SCOPED_TRACE(frame == 0 ? "loose" : "merged");
        const Color a = p.at(50, 60), b = p.at(110, 60);
        const bool leftOpaque = near(a, {0, 0, 1});
        EXPECT_TRUE(leftOpaque ? near(b, {0, 1, 0}) : near(a, {0, 1, 0}) && near(b, {0, 0, 1}))
            << a.r << "," << a.g << "," << a.b << " / " << b.r << "," << b.g << "," << b.b;
    }
}

// A mesh that stands still is merged into a batch whose vertices live on the GPU only; looked
// away from for longer than the cache keeps what is unused, it is still there when looked at again.
TEST_F(GlRendererTest, MergedMeshesAreStillDrawnAfterALongTimeOutOfView) {
    RenderFrame f = emptyFrame(160, 120);
    f.meshes.push_back(unlitBox({0, 0, 5}));
    for (int i = 0; i < 40; ++i) draw(f);  // merged after standing still for 30 frames
    EXPECT_TRUE(near(draw(f).at(80, 60), {1, 0, 0}));
    renderer_->evictAfterFrames = 10;
    f.cameras[0].rotation = Quaternion::euler(0, 180, 0);
    for (int i = 0; i < 130; ++i) draw(f);  // the cache looks for unused copies every 120 frames
    f.cameras[0].rotation = Quaternion::identity();
    Pixels p = draw(f);
    renderer_->evictAfterFrames = 600;
    EXPECT_TRUE(near(p.at(80, 60), {1, 0, 0})) << p.at(80, 60).r << "," << p.at(80, 60).g;
}

// Once merged, a mesh keeps no loose GL copy beside its batch's; one that moves again drops out
// of the batch and is uploaded and drawn on its own again.
TEST_F(GlRendererTest, MergedMeshesLetTheirLooseCopiesGoAtOnce) {
    RenderFrame f = emptyFrame(160, 120);
    f.cameras[0].position = {10, 0, 0};  // all of it inside one 64 m block
    f.meshes = {unlitBox({8.5f, 0, 6}), unlitBox({11.5f, 0, 6}), unlitBox({10, 1.5f, 6}, 0.5f)};
    for (int i = 0; i < 40; ++i) {  // the first two stand still for 30 frames; the third moves
        f.meshes[2].world = at({10 + 0.001f * float(i), 1.5f, 6});
        draw(f);
    }
    EXPECT_EQ(renderer_->cache().meshCount(), 2u);  // the batch of two and the moving box
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(50, 60), {1, 0, 0}));
    EXPECT_TRUE(near(p.at(110, 60), {1, 0, 0}));

    f.meshes[1].world = at({11.5f, -1.5f, 6});  // moves: drawn loose from its own data again
    p = draw(f);
    EXPECT_TRUE(near(p.at(110, 90), {1, 0, 0})) << p.at(110, 90).r << "," << p.at(110, 90).g;
    EXPECT_TRUE(near(p.at(50, 60), {1, 0, 0}));
}

TEST_F(GlRendererTest, CamerasDrawByDepthIntoTheirViewports) {
    RenderFrame f = emptyFrame(160, 120, {1, 0, 0, 1});
    DrawCamera mini;
    mini.depth = 5;
    mini.background = {0, 1, 0, 1};
    mini.vx = 0.5f, mini.vy = 0.5f, mini.vw = 0.5f, mini.vh = 0.5f;  // top-right quarter
    DrawCamera under = f.cameras[0];
    under.depth = -1;
    under.background = {0, 0, 1, 1};
    f.cameras = {mini, f.cameras[0], under};  // out of order on purpose
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(140, 10), {0, 1, 0}));   // top right: the mini-map camera, drawn last
    EXPECT_TRUE(near(p.at(20, 100), {1, 0, 0}));   // the depth 0 camera over the depth -1 one
}

// A camera another clears whole after it (a cutscene's over the player's) would draw for nothing:
// it is left out. One that shows through, or is covered only in part, still draws.
TEST_F(GlRendererTest, ACameraClearedWholeByALaterOneDrawsNothing) {
    struct Case {
        const char* name;
        bool overClears;
        float vx, vy, vw, vh;  // the later camera's viewport
        int meshesDrawn;
        Color centre;
    };
    const Case cases[] = {
        {"cleared whole", true, 0, 0, 1, 1, 0, {0, 1, 0, 1}},
        {"cleared by a larger viewport", true, -0.5f, -0.5f, 2, 2, 0, {0, 1, 0, 1}},
        {"drawn over without clearing", false, 0, 0, 1, 1, 1, {1, 0, 0, 1}},
        {"cleared in a corner only", true, 0.5f, 0.5f, 0.5f, 0.5f, 1, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame f = emptyFrame(160, 120, {0, 0, 1, 1});
        f.meshes.push_back(unlitBox({0, 0, 5}));
        f.meshes[0].layer = 3;
        DrawCamera over = f.cameras[0];
        over.depth = 1;
        over.background = {0, 1, 0, 1};
        over.clearColor = c.overClears;
        over.cullingMask = ~(1u << 3);  // the box is the under camera's alone
        over.vx = c.vx, over.vy = c.vy, over.vw = c.vw, over.vh = c.vh;
        f.cameras.push_back(over);
        Pixels p = draw(f);
        EXPECT_EQ(renderer_->stats().meshesDrawn, c.meshesDrawn);
        EXPECT_TRUE(near(p.at(80, 60), c.centre));
    }
}

// A mini-map over the top-right quarter of a 160x120 picture: 10 m of half-height (3 pixels a
// metre) from 50 m up, turned to `heading`.
DrawCamera miniMap(Vector3 over, float heading = 0) {
    DrawCamera map;
    map.depth = 5;
    map.orthographic = true, map.orthographicSize = 10;
    map.position = {over.x, 50, over.z};
    map.rotation = Quaternion::euler(90, heading, 0);
    map.nearClip = 1, map.farClip = 100;
    map.background = {0.1f, 0.1f, 0.1f, 1};
    map.vx = 0.5f, map.vy = 0.5f, map.vw = 0.5f, map.vh = 0.5f;
    return map;
}

// Where a point of the ground shows in a mini-map at `over` with heading 0 (north up).
struct MapPixel {
    int x, y;
};
MapPixel onMap(Vector3 over, float x, float z) {
    return {120 + int(std::lround((x - over.x) * 3)), 30 - int(std::lround((z - over.z) * 3))};
}

// A still city under the map: lit ground, boxes of five colours and two sizes, unevenly spaced.
std::vector<DrawMesh> stillCity() {
    DrawMesh ground;
    ground.mesh = planeMesh(600);
    ground.world = at({0, 0, 0});
    ground.color = {0.6f, 0.6f, 0.6f, 1};
    std::vector<DrawMesh> city{ground};
    const Color colors[] = {Color::red(), Color::green(), Color::blue(), {1, 1, 0, 1}, {0, 1, 1, 1}};
    for (int i = 0; i < 40; ++i) {
        const float x = float(i % 8) * 9 - 30, z = float(i / 8) * 7 - 12 + float(i % 3);
        city.push_back(unlitBox({x, 1, z}, 3 + float(i % 2), colors[i % 5]));
    }
    return city;
}

class MiniMapTest : public GlRendererTest {
protected:
    void SetUp() override {
        GlRendererTest::SetUp();
        frame = emptyFrame(160, 120, {0, 0, 0, 1});
        frame.sun.direction = {0.2f, -1, 0.1f};
        frame.sun.shadows = false;
        frame.meshes = stillCity();
    }
    void TearDown() override { renderer_->holdsMiniMaps = true; }
    // The share of the map's 80x60 pixels of `a` that lie outside the colours of the same pixel of
    // `b` and its neighbours (a little more): an edge resampled, blended or a pixel off is alike, a
    // thing missing, misplaced or shaded otherwise is not.
    static float mismatch(const Pixels& a, const Pixels& b) {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 80; x < 160; ++x) {
                const Color c = a.at(x, y);
                float lo[3] = {1, 1, 1}, hi[3] = {0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Color o = b.at(std::clamp(x + dx, 80, 159), std::clamp(y + dy, 0, 59));
                        const float ch[3] = {o.r, o.g, o.b};
                        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], ch[k]), hi[k] = std::max(hi[k], ch[k]);
                    }
                const float v[3] = {c.r, c.g, c.b};
                bool inside = true;
                for (int k = 0; k < 3; ++k) inside = inside && v[k] >= lo[k] - 0.06f && v[k] <= hi[k] + 0.06f;
                n += !inside;
            }
        return float(n) / (80 * 60);
    }
    Pixels drawDirectly(int quality) {
        renderer_->holdsMiniMaps = false;
        Pixels p = draw(frame, quality);
        renderer_->holdsMiniMaps = true;
        return p;
    }
    RenderFrame frame;
};

// The held picture, turned and placed, shows what drawing the map's camera itself shows: the
// still city where it is, lit and fogged alike, at any heading and level.
TEST_F(MiniMapTest, ShowsTheStillCityWhereADirectDrawShowsIt) {
    struct Case {
        const char* name;
        float heading;
        Vector3 over;
        bool fog;  // from 15 m up, steeply: the fog is by the distance from the camera
        int quality;
    };
    const Case cases[] = {
        {"north up", 0, {0, 0, 0}, false, 1},
        {"turned", 37, {3.3f, 0, -2.1f}, false, 2},
        {"turned, fogged", 200, {-4, 0, 5}, true, 1},
        {"multisampled, fogged", 115, {1, 0, 1}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.cameras.resize(1);
        frame.cameras.push_back(miniMap(c.over, c.heading));
        frame.fog = c.fog;
        frame.fogColor = {1, 0, 1, 1};
        frame.fogEnd = 30;  // from 18 m (a camera looking down fogs from 60% of the end)
        if (c.fog) frame.cameras.back().position.y = 15;
        for (int i = 0; i < 40; ++i) draw(frame, c.quality);  // merged after 30 frames, then held
        // A little off the picture's centre (not yet far enough to begin the next one).
        frame.cameras.back().position += Vector3{3, 0, -2};
        const Pixels held = draw(frame, c.quality);
        const Pixels direct = drawDirectly(c.quality);
        saveIfAsked(held, std::string("minimap_held_") + std::to_string(c.quality));
        saveIfAsked(direct, std::string("minimap_direct_") + std::to_string(c.quality));
        EXPECT_LT(mismatch(held, direct), 0.01f);
    }
}

// What moves is drawn where it is this frame, over the held picture, and hidden where something
// still stands above it (a roof over a street).
TEST_F(MiniMapTest, AMoverShowsWhereItIsThisFrameAndUnderRoofsIsHidden) {
    const Vector3 over{100, 0, 0};  // away from the city's boxes: ground only
    frame.cameras.push_back(miniMap(over));
    frame.meshes.push_back(unlitBox({94, 6, 0}, 4, {1, 0.5f, 0, 1}));  // a roof at x 92..96, 4..8 m up
    const size_t mover = frame.meshes.size();
    frame.meshes.push_back(unlitBox({0, 1, 0}, 2, Color::white()));
    for (int i = 0; i < 60; ++i) {
        const float x = 90 + 0.1f * float(i % 2);
        frame.meshes[mover].world = at({x, 1, 0});  // never still long enough to be merged
        draw(frame, 2);
    }
    for (int i = 0; i < 5; ++i) {
        const float x = 104 - 3.0f * float(i), last = x + 3;
        frame.meshes[mover].world = at({x, 1, -3});
        const Pixels p = draw(frame, 2);
        SCOPED_TRACE(i);
        const MapPixel now = onMap(over, x, -3), before = onMap(over, last, -3);
        EXPECT_TRUE(near(p.at(now.x, now.y), Color::white())) << "drawn where it is";
        EXPECT_FALSE(near(p.at(before.x, before.y), Color::white())) << "not where it was";
    }
    frame.meshes[mover].world = at({94, 1, 0});
    const MapPixel under = onMap(over, 94, 0);
    EXPECT_TRUE(near(draw(frame, 2).at(under.x, under.y), {1, 0.5f, 0})) << "under the roof";
}

// A batch merged after the picture was drawn shows at once (drawn over it until the next picture
// holds it); one that is gone leaves the picture once the next one is complete.
TEST_F(MiniMapTest, ThePictureIsDrawnAgainWhenBatchesChange) {
    frame.cameras.push_back(miniMap({}));
    frame.meshes = {frame.meshes[0]};  // the ground alone
    for (int i = 0; i < 40; ++i) draw(frame, 2);
    const MapPixel spot = onMap({}, 5, 5);
    frame.meshes.push_back(unlitBox({5, 1, 5}, 3, Color::green()));
    for (int i = 0; i < 60; ++i) {  // loose, merged after 30 frames (a rebuild), then held
        const Pixels p = draw(frame, 2);
        ASSERT_TRUE(near(p.at(spot.x, spot.y), Color::green())) << i;
    }
    frame.meshes.pop_back();
    Pixels p;
    for (int i = 0; i < 40; ++i) p = draw(frame, 2);
    EXPECT_FALSE(near(p.at(spot.x, spot.y), Color::green())) << "gone with its batch";
    EXPECT_LT(mismatch(p, drawDirectly(2)), 0.01f);
}

// Driving across the city the picture is drawn again ahead of its edge, a strip a frame: every
// frame shows the boxes where they are.
TEST_F(MiniMapTest, DrivingAcrossTheCityEveryFrameShowsItWhereItIs) {
    frame.cameras.push_back(miniMap({-40, 0, 0}));
    for (int i = 0; i < 40; ++i) draw(frame, 2);
    for (int i = 0; i < 120; ++i) {
        const Vector3 over{-40 + 0.7f * float(i), 0, 0.1f * float(i)};
        frame.cameras.back().position = {over.x, 50, over.z};
        const Pixels p = draw(frame, 2);
        SCOPED_TRACE(i);
        // Each box's middle, where the map shows it.
        for (size_t m = 1; m < frame.meshes.size(); ++m) {
            const Vector3 c = frame.meshes[m].world.multiplyPoint({0, 0, 0});
            const MapPixel px = onMap(over, c.x, c.z);
            if (px.x < 84 || px.x > 155 || px.y < 4 || px.y > 55) continue;
            const Color want = frame.meshes[m].color;
            ASSERT_TRUE(near(p.at(px.x, px.y), want, 0.1f)) << "box " << m;
        }
    }
    EXPECT_LT(mismatch(draw(frame, 2), drawDirectly(2)), 0.01f);
}

TEST_F(GlRendererTest, UiImageSitsInItsCornerAndSpritesBlendByAlpha) {
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    f.ui.push_back(uiImage(0, 0, 20, 20, Color::green()));
    auto s = std::make_shared<TextureData>();
    s->width = 2, s->height = 1;
    s->rgba = {255, 255, 255, 255, 255, 255, 255, 0};  // left opaque, right transparent
    s->repeat = false, s->filter = false;
    DrawUI sprite = uiImage(100, 80, 40, 20, {1, 0, 0, 1});
    sprite.sprite = s;
    f.ui.push_back(sprite);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(5, 5), {0, 1, 0}));
    EXPECT_TRUE(near(p.at(25, 25), {0, 0, 0}));
    EXPECT_TRUE(near(p.at(105, 90), {1, 0, 0}));
    EXPECT_TRUE(near(p.at(135, 90), {0, 0, 0}));
}

// An image is drawn only where its sprite can show (round buttons, the wheel's ring): the same
// pixels as its whole rect, drawn large, turned, and small enough to read the sprite's mip levels.
TEST_F(GlRendererTest, AnImageDrawnOnlyWhereItsSpriteShowsGivesThePixelsOfItsWholeRect) {
    auto ring = std::make_shared<TextureData>();
    ring->width = ring->height = 64;
    ring->repeat = false;  // filtered and mipmapped, as UI sprites are
    ring->rgba.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32);
            uint8_t* t = &ring->rgba[(size_t(y) * 64 + x) * 4];
            t[0] = uint8_t(x * 4), t[1] = uint8_t(y * 4), t[2] = 200;
            t[3] = r >= 13 && r <= 21 ? uint8_t(255 - (x + y)) : 0;  // a soft ring, clear elsewhere
        }
    RenderFrame f = emptyFrame(160, 120, {0.1f, 0.3f, 0.2f, 1});
    const float rects[][4] = {{4, 4, 110, 110}, {100, 10, 50, 50}, {120, 70, 24, 24}, {90, 80, 11, 11}};
    for (const auto& r : rects) {
        DrawUI e = uiImage(r[0], r[1], r[2], r[3], {1, 1, 1, 0.8f});
        e.sprite = ring;
        e.rotationDeg = r[2] == 50 ? 30.0f : 0.0f;
        f.ui.push_back(e);
    }
    const Pixels covered = draw(f);
    for (DrawUI& e : f.ui) e.fill = DrawUI::Fill::Horizontal;  // a full fill: the whole rect, always
    const Pixels whole = draw(f);
    int differ = 0, most = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i) {
        const int d = std::abs(int(whole.rgba[i]) - int(covered.rgba[i]));
        differ += d > 0, most = std::max(most, d);
    }
    EXPECT_LE(most, 1) << differ << " channels differ";
    EXPECT_LT(differ, 20);
}

TEST_F(GlRendererTest, RadialFillHalfFromTheBottomClockwiseCoversTheLeftHalf) {
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    DrawUI e = uiImage(40, 20, 80, 80, Color::white());
    e.fill = DrawUI::Fill::Radial360;
    e.fillOrigin = 0;
    e.fillClockwise = true;
    e.fillAmount = 0.5f;
    f.ui.push_back(e);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(50, 60), {1, 1, 1}));
    EXPECT_TRUE(near(p.at(110, 60), {0, 0, 0}));
    f.ui[0].fillClockwise = false;
    p = draw(f);
    EXPECT_TRUE(near(p.at(50, 60), {0, 0, 0}));
    EXPECT_TRUE(near(p.at(110, 60), {1, 1, 1}));
}

TEST_F(GlRendererTest, RotatedImageTurnsAboutItsPivot) {
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    DrawUI bar = uiImage(40, 55, 80, 10, Color::white());  // horizontal bar through the centre
    bar.rotationDeg = 90;
    f.ui.push_back(bar);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 25), {1, 1, 1}));  // now vertical
    EXPECT_TRUE(near(p.at(45, 60), {0, 0, 0}));
}

TEST_F(GlRendererTest, TextIsDrawnInsideItsRect) {
    if (!fontWarning_.empty()) GTEST_SKIP() << fontWarning_;
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    DrawUI t;
    t.kind = DrawUI::Kind::Text;
    t.text = "HHHH";
    t.fontSize = 30;
    t.x = 10, t.y = 10, t.w = 140, t.h = 40;
    t.align = 4;
    t.color = Color::white();
    f.ui.push_back(t);
    Pixels p = draw(f);
    int lit = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            bool inRect = x >= 10 && x < 150 && y >= 10 && y < 50;
            if (p.at(x, y).r > 0.5f) (inRect ? lit : outside)++;
        }
    EXPECT_GT(lit, 150);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRendererTest, UiScalesFromWindowPixelsToTheTarget) {
    // Laid out for 160x120, drawn at 320x240: the corner image doubles.
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    f.ui.push_back(uiImage(140, 100, 20, 20, Color::green()));
    Pixels p = draw(f, 2, 320, 240);
    EXPECT_EQ(p.w, 320);
    EXPECT_TRUE(near(p.at(285, 205), {0, 1, 0}));
    EXPECT_TRUE(near(p.at(275, 195), {0, 0, 0}));
}

TEST_F(GlRendererTest, ParticlesAreRoundCameraFacingQuads) {
    RenderFrame f = emptyFrame(160, 120, {0, 0, 0, 1});
    DrawParticle pt;
    pt.position = {0, 0, 4};
    pt.size = 2;
    pt.color = {1, 1, 0, 1};
    f.particles.push_back(pt);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {1, 1, 0}, 0.1f));
    EXPECT_EQ(renderer_->stats().particlesDrawn, 1);
    // Level 0 draws at most its budget, spread over all of them.
    f.particles.assign(1000, pt);
    draw(f, 0);
    EXPECT_EQ(renderer_->stats().particlesDrawn, renderQualityFor(0).particleBudget);
}

TEST_F(GlRendererTest, MeshesAndTexturesUploadOnceAndAgainOnlyWhenTheyChange) {
    RenderFrame f = emptyFrame(160, 120);
    auto mesh = std::make_shared<MeshData>(*boxMesh(1));
    auto tex = std::make_shared<TextureData>();
    tex->width = tex->height = 1;
    tex->rgba = {255, 0, 0, 255};
    DrawMesh m;
    m.mesh = mesh;
    m.texture = tex;
    m.world = at({0, 0, 5});
    f.meshes.assign(20, m);  // twenty draws of one shared mesh
    const GpuCache& cache = renderer_->cache();
    // A texture goes to a plain GL texture or to a layer of an array.
    auto textureUploads = [&] { return cache.textureUploads + renderer_->arrays().layerUploads; };
    int64_t meshes0 = cache.meshUploads, textures0 = textureUploads();
    for (int i = 0; i < 5; ++i) draw(f);
    EXPECT_EQ(cache.meshUploads - meshes0, 1);
    EXPECT_EQ(textureUploads() - textures0, 1);
    mesh->version++;
    draw(f);
    draw(f);
    EXPECT_EQ(cache.meshUploads - meshes0, 2);
    EXPECT_EQ(textureUploads() - textures0, 1);
    tex->version++;  // painted anew: uploaded again into its layer
    draw(f);
    EXPECT_EQ(textureUploads() - textures0, 2);
}

// A texture that paints itself is drawn from its GL copy and keeps no pixels beside it; they are
// painted again, the same, only when read again. A sprite given its pixels keeps them (alpha hit
// tests read them).
TEST_F(GlRendererTest, TexturesThatPaintThemselvesKeepOnlyTheirGlCopy) {
    auto paints = std::make_shared<int>(0);
    auto t = std::make_shared<TextureData>();
    t->width = 1, t->height = 1;
    t->painter = [paints](std::vector<uint8_t>& rgba) {
        ++*paints;
        rgba = {0, 255, 0, 255};
    };
    auto sprite = std::make_shared<TextureData>();
    sprite->width = 1, sprite->height = 1;
    sprite->rgba = {255, 255, 255, 255};
    sprite->repeat = false;
    RenderFrame f = emptyFrame(160, 120);
    DrawMesh m = unlitBox({0, 0, 3}, 2, Color::white());
    m.texture = t;
    f.meshes.push_back(m);
    DrawUI ui = uiImage(0, 0, 10, 10, Color::white());
    ui.sprite = sprite;
    f.ui.push_back(ui);
    for (int i = 0; i < 3; ++i) {
        Pixels p = draw(f);
        EXPECT_TRUE(near(p.at(80, 60), {0, 1, 0}));
    }
    EXPECT_EQ(*paints, 1);
    EXPECT_FALSE(t->painted());
    EXPECT_TRUE(t->rgba.empty());
    EXPECT_EQ(sprite->rgba.size(), 4u);

    // Out of view for longer than the cache keeps what is unused, the mesh keeps its texture's GL
    // copy: turning back to it paints and uploads nothing.
    const int64_t uploads = renderer_->cache().textureUploads + renderer_->arrays().layerUploads;
    renderer_->evictAfterFrames = 10;
    f.meshes[0].world = at({0, 0, -3});
    for (int i = 0; i < 130; ++i) draw(f);  // the cache looks for unused copies every 120 frames
    f.meshes[0].world = at({0, 0, 3});
    Pixels back = draw(f);
    renderer_->evictAfterFrames = 600;
    EXPECT_TRUE(near(back.at(80, 60), {0, 1, 0}));
    EXPECT_EQ(*paints, 1);
    EXPECT_EQ(renderer_->cache().textureUploads + renderer_->arrays().layerUploads, uploads);

    EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(*paints, 2);
}

TEST_F(GlRendererTest, ShadowsFromTheSunDarkenTheGroundOnlyWhereTheQualityHasThem) {
    // Camera above, looking down at a ground plane with a box floating over it; the sun straight down.
    RenderFrame f = emptyFrame(160, 120);
    f.cameras[0].position = {0, 10, 0};
    f.cameras[0].rotation = Quaternion::euler(90, 0, 0);
    f.sun.direction = {0, -1, 0};
    f.ambient = {0.3f, 0.3f, 0.3f, 1};
    DrawMesh ground;
    ground.mesh = planeMesh(40);
    ground.world = at({0, 0, 0});
    DrawMesh box;
    box.mesh = boxMesh(1);
    box.world = at({2, 3, 0});
    f.meshes = {ground, box};
    Pixels low = draw(f, 1), medium = draw(f, 2);
    // The box's shadow falls straight below it, at x = 2 on the ground: right of the centre.
    int sx = -1;
    for (int x = 81; x < 160 && sx < 0; ++x)
        if (medium.at(x, 60).r < 0.5f && low.at(x, 60).r > 0.9f) sx = x;
    EXPECT_GT(sx, 80) << "no shadow on the ground at Medium";
    EXPECT_GT(low.at(30, 60).r, 0.9f);
    EXPECT_GT(medium.at(30, 60).r, 0.9f);  // lit ground elsewhere
    // A sun that casts no shadows leaves the ground lit at any level.
    f.sun.shadows = false;
    if (sx > 0) {
        EXPECT_GT(draw(f, 2).at(sx, 60).r, 0.9f);
    }
}

// The sun's shadow map drawn from a held map of what stands still, with what moves drawn over
// its copy, against a second renderer that draws every caster into it every frame.
class SunShadowTest : public GlRendererTest {
protected:
    void SetUp() override {
        GlRendererTest::SetUp();
        if (IsSkipped()) return;
        direct_ = std::make_unique<GlRenderer>();
        std::string error;
        ASSERT_TRUE(direct_->init(&error)) << error;
        direct_->holdsShadows = false;
        frame = emptyFrame(160, 120);
        frame.sun.direction = -Vector3{0.4f, 0.77f, -0.5f}.normalized();
        frame.ambient = {0.3f, 0.3f, 0.3f, 1};
        DrawMesh ground;
        ground.mesh = planeMesh(400);
        ground.world = at({0, 0, 0});
        ground.castShadows = false;  // as the city's ground
        frame.meshes = {ground};
        for (int i = 0; i < 24; ++i)  // posts of three heights, unevenly spaced along the drive
            frame.meshes.push_back(post({float(i % 6) * 7 - 14 + float(i % 4), 0, float(i / 6) * 6 + float(i % 3)},
                                        1 + float(i % 3) * 2));
        mover = frame.meshes.size();
        frame.meshes.push_back(post({0, 0, 4}, 2.5f, 1.5f));
        look({0, 0, 0});
    }
    void TearDown() override { direct_.reset(); }
    static DrawMesh post(Vector3 foot, float height, float width = 0.8f) {
        DrawMesh m;
        m.mesh = boxMesh(1);
        m.world = at(foot + Vector3{0, height * 0.5f, 0}, {width, height, width});
        return m;
    }
    // The camera 12 m up and 10 m behind `over`, looking down at 50 degrees.
    void look(Vector3 over) {
        frame.cameras[0].position = over + Vector3{0, 12, -10};
        frame.cameras[0].rotation = Quaternion::euler(50, 0, 0);
    }
    // The share of pixels of the held picture outside the colours of the same pixel of the direct
    // one and its neighbours: a shadow edge a texel off is alike, a shadow missing or doubled is not.
    float mismatch() {
        const Pixels held = draw(frame, 2);
        direct_->render(frame, renderQualityFor(2), 160, 120);
        Pixels d;
        EXPECT_TRUE(direct_->readPixels(d.rgba, d.w, d.h));
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                bool alike = false;
                for (int dy = -1; dy <= 1 && !alike; ++dy)
                    for (int dx = -1; dx <= 1 && !alike; ++dx)
                        alike = near(held.at(x, y), d.at(std::clamp(x + dx, 0, 159), std::clamp(y + dy, 0, 119)), 0.2f);
                n += !alike;
            }
        if (float(n) > kAlike * 160 * 120) {
            saveIfAsked(held, "held_shadow_held");
            saveIfAsked(d, "held_shadow_direct");
        }
        return float(n) / (160 * 120);
    }
    // A shadow edge half a texel off (the held map's box is on its texel grid, the direct one is
    // not) shows in up to ~30 pixels; a mover's shadow missing, in ~100.
    static constexpr float kAlike = 0.003f;
    std::unique_ptr<GlRenderer> direct_;
    RenderFrame frame;
    size_t mover = 0;
};

TEST_F(SunShadowTest, TheHeldShadowIsTheOneDrawnDirectly) {
    // Standing still until the posts are merged and held; the mover never stands still.
    for (int i = 0; i < 40; ++i) {
        frame.meshes[mover].world = at({0.05f * float(i % 2), 1.25f, 4}, {1.5f, 2.5f, 1.5f});
        EXPECT_LT(mismatch(), kAlike) << "settling " << i;
    }
    // Driving 30 m at 0.4 m a frame: the held map is drawn again several times on the way, a
    // strip a frame; the mover keeps ahead of the camera.
    for (int i = 0; i < 75; ++i) {
        const Vector3 over{-10 + 0.4f * float(i), 0, 0.05f * float(i)};
        look(over);
        frame.meshes[mover].world = at(over + Vector3{2, 1.25f, 5}, {1.5f, 2.5f, 1.5f});
        ASSERT_LT(mismatch(), kAlike) << "driving " << i;
    }
    // Driving back fast, 2.5 m a frame (a few frames a second): the rest of the next map, or a
    // whole one, at once.
    for (int i = 0; i < 12; ++i) {
        const Vector3 over{20 - 2.5f * float(i), 0, 3.75f - 0.2f * float(i)};
        look(over);
        frame.meshes[mover].world = at(over + Vector3{-2, 1.25f, 5}, {1.5f, 2.5f, 1.5f});
        ASSERT_LT(mismatch(), kAlike) << "driving fast " << i;
    }
    look({20, 0, 3.75f});
    // A post put up (loose, merged after 30 frames, then held) and one taken away.
    frame.meshes.push_back(post({18, 0, 6}, 4, 1.5f));
    for (int i = 0; i < 45; ++i) ASSERT_LT(mismatch(), kAlike) << "a post put up " << i;
    frame.meshes.erase(frame.meshes.begin() + 20);
    --mover;
    for (int i = 0; i < 5; ++i) ASSERT_LT(mismatch(), kAlike) << "a post taken away " << i;
    // A post that stood still long enough to be merged moves off (leaves its batch).
    const size_t leaver = frame.meshes.size() - 1;
    for (int i = 0; i < 10; ++i) {
        frame.meshes[leaver].world = at({18 - 0.5f * float(i), 2, 6}, {1.5f, 4, 1.5f});
        ASSERT_LT(mismatch(), kAlike) << "the leaver " << i;
    }
    // A jump across the city.
    look({-60, 0, 30});
    EXPECT_LT(mismatch(), kAlike) << "a jump";
}

// Each level draws with a mesh program holding only what it uses: the shadow taps of the level
// when the shadow pass ran, fog when the scene has it.
TEST_F(GlRendererTest, MeshProgramsHoldTheShadowTapsAndFogOfTheLevelAndScene) {
    RenderFrame f = emptyFrame(160, 120);
    f.meshes.push_back(unlitBox({0, 0, 5}));
    for (bool fog : {false, true})
        for (int level = 0; level < kQualityLevelCount; ++level) {
            const RenderQuality& q = renderQualityFor(level);
            SCOPED_TRACE(std::string(q.name) + (fog ? ", fog" : ""));
            f.fog = fog;
            f.sun.shadows = true;
            draw(f, level);
            EXPECT_EQ(renderer_->stats().meshShadowTaps, !q.shadows ? 0 : q.softShadows ? 4 : 1);
            EXPECT_EQ(renderer_->stats().meshFog, fog);
            f.sun.shadows = false;
            draw(f, level);
            EXPECT_EQ(renderer_->stats().meshShadowTaps, 0);
        }
}

TEST_F(GlRendererTest, OrthographicCameraShowsItsSizeWhateverTheDistance) {
    RenderFrame f = emptyFrame(160, 120);
    f.cameras[0].orthographic = true;
    f.cameras[0].orthographicSize = 1;  // two units from bottom to top
    f.meshes.push_back(unlitBox({0, 0, 50}));
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(80, 33), {1, 0, 0}));  // the unit box spans half the height
    EXPECT_TRUE(near(p.at(80, 27), {0.2f, 0.4f, 0.8f}));
    EXPECT_TRUE(near(p.at(80, 87), {1, 0, 0}));
}

TEST_F(GlRendererTest, SkyboxCameraDrawsASkyLighterAtTheHorizon) {
    RenderFrame f = emptyFrame(160, 120, {0.2f, 0.4f, 0.8f, 1});
    f.fogColor = {0.9f, 0.9f, 0.9f, 1};
    f.sun.direction = {0, -1, 0};  // overhead, out of view
    f.cameras[0].skybox = true;
    Pixels p = draw(f);
    Color top = p.at(80, 0), horizon = p.at(80, 60);
    EXPECT_GT(horizon.r, top.r + 0.2f);
    EXPECT_GT(top.b, top.r);  // still blue up there

    // Meshes stand in front of the sky (it fills only what they leave); a see-through one tints it.
    f.meshes.push_back(unlitBox({0, 0, 5}));
    f.meshes.push_back(unlitBox({0, 1.2f, 5}, 1, {0, 1, 0, 0.5f}));
    p = draw(f);
    EXPECT_TRUE(near(p.at(80, 60), {1, 0, 0}));
    const Color tinted = p.at(80, 32), sky = p.at(40, 32);
    EXPECT_NEAR(tinted.g, 0.5f + 0.5f * sky.g, 0.08f) << "half green over the sky";
    EXPECT_NEAR(tinted.r, 0.5f * sky.r, 0.08f);
}

// Each pass states its own GL state: a second sky camera after one that drew culled meshes still
// gets its sky (the sky triangle would be culled with the mesh pass's culling left on), and a
// particle pass before the upscale of a scaled scene leaves no blending behind.
TEST_F(GlRendererTest, PassesDoNotInheritEachOthersState) {
    RenderFrame f = emptyFrame(160, 120, {0.2f, 0.4f, 0.8f, 1});
    f.fogColor = {0.9f, 0.9f, 0.9f, 1};
    f.sun.direction = {0, -1, 0};
    f.meshes.push_back(unlitBox({0, 0, 5}));
    DrawCamera right = f.cameras[0];
    f.cameras[0].vw = 0.5f;
    right.vx = 0.5f, right.vw = 0.5f, right.depth = 1, right.skybox = true;
    right.position = {0, 0, 100};  // looks away from the box: only sky
    f.cameras.push_back(right);
    Pixels p = draw(f);
    EXPECT_TRUE(near(p.at(40, 60), {1, 0, 0}));
    Color skyTop = p.at(120, 0), skyHorizon = p.at(120, 60);
    EXPECT_GT(skyHorizon.r, skyTop.r + 0.2f) << "the second camera shows its flat background, not a sky";

    // Quality 1 draws the scene scaled; a half-transparent texel must not let the last frame through.
    RenderFrame g = emptyFrame(160, 120, {0, 0, 0, 1});
    auto half = std::make_shared<TextureData>();
    half->width = half->height = 1;
    half->rgba = {255, 255, 255, 128};
    DrawMesh m = unlitBox({0, 0, 3}, 2, Color::white());
    m.texture = half;
    g.meshes.push_back(m);
    g.particles.push_back({{5, 5, 5}, 0.1f, Color::white()});
    RenderFrame red = emptyFrame(160, 120, {1, 0, 0, 1});
    draw(red, 1);
    p = draw(g, 1);
    Color c = p.at(80, 60);
    EXPECT_NEAR(c.r, c.g, 0.06f) << "red of the last frame shows through: " << c.r << "," << c.g;
}

TEST_F(GlRendererTest, EveryQualityLevelDrawsTheSameSceneContent) {
    RenderFrame f = emptyFrame(160, 120);
    f.meshes.push_back(unlitBox({0, 0, 5}));
    f.ui.push_back(uiImage(0, 0, 20, 20, Color::green()));
    for (int level = 0; level < kQualityLevelCount; ++level) {
        SCOPED_TRACE(renderQualityFor(level).name);
        Pixels p = draw(f, level);
        EXPECT_TRUE(near(p.at(80, 60), {1, 0, 0}));
        EXPECT_TRUE(near(p.at(5, 5), {0, 1, 0}));
        EXPECT_TRUE(near(p.at(150, 110), {0.2f, 0.4f, 0.8f}));
    }
}

// The menu offers levels 1, 2 and 3: each must show a different picture of the same scene.
TEST_F(GlRendererTest, TheMenusThreeQualityLevelsGiveDifferentPictures) {
    RenderFrame f = emptyFrame(160, 120);
    f.cameras[0].position = {0, 3, -6};
    f.cameras[0].rotation = Quaternion::euler(25, 0, 0);
    DrawMesh ground;
    ground.mesh = planeMesh(60);
    DrawMesh box;
    box.mesh = boxMesh(1.5f);
    box.world = at({0, 0.75f, 0}, Vector3::one(), Quaternion::euler(0, 35, 0));
    box.color = {0.9f, 0.3f, 0.2f, 1};
    f.meshes = {ground, box};
    Pixels p1 = draw(f, 1), p2 = draw(f, 2), p3 = draw(f, 3);
    auto differing = [](const Pixels& a, const Pixels& b) {
        int n = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 24 || std::abs(int(a.rgba[i + 1]) - int(b.rgba[i + 1])) > 24) ++n;
        return n;
    };
    EXPECT_GT(differing(p1, p2), 100);  // shadows and full resolution
    EXPECT_GT(differing(p2, p3), 100);  // smoother edges and softer shadows
}

// The picture looked at by eye: ground, a lit box with its shadow, a UI image, a radial fill, text.
TEST_F(GlRendererTest, WritesTheDemoSceneAsPng) {
    RenderFrame f = emptyFrame(640, 360);
    f.cameras[0].position = {0, 4, -8};
    f.cameras[0].rotation = Quaternion::euler(20, 0, 0);
    f.fog = true;
    f.fogStart = 20, f.fogEnd = 120;
    DrawMesh ground;
    ground.mesh = planeMesh(200);
    ground.color = {0.35f, 0.6f, 0.3f, 1};
    DrawMesh box;
    box.mesh = boxMesh(2);
    box.world = at({0, 1, 2}, Vector3::one(), Quaternion::euler(0, 30, 0));
    box.color = {0.9f, 0.2f, 0.15f, 1};
    f.meshes = {ground, box};
    f.ui.push_back(uiImage(16, 16, 120, 40, {0.1f, 0.1f, 0.3f, 0.8f}));
    DrawUI radial = uiImage(540, 16, 80, 80, {1, 0.8f, 0.1f, 1});
    radial.fill = DrawUI::Fill::Radial360;
    radial.fillAmount = 0.5f;
    f.ui.push_back(radial);
    DrawUI text;
    text.kind = DrawUI::Kind::Text;
    text.text = "Parvolo 123";
    text.bold = true;
    text.fontSize = 32;
    text.x = 0, text.y = 290, text.w = 640, text.h = 60;
    f.ui.push_back(text);
    Pixels p = draw(f, 3, 640, 360);
    saveIfAsked(p, "parvolo_player_demo");
    std::string error;
    EXPECT_TRUE(writePng(::testing::TempDir() + "parvolo_player_demo.png", p.rgba, p.w, p.h, &error)) << error;
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", p.rgba, p.w, p.h, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace pv::test

namespace pv::test {
namespace {

// The window's own framebuffer after present: row 0 at the top, as readPixels gives the final target.
Pixels windowPixels(int w, int h) {
    Pixels p;
    p.w = w, p.h = h;
    p.rgba.resize(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(p.rgba.begin() + long(y * row), p.rgba.begin() + long((y + 1) * row),
                         p.rgba.begin() + long((h - 1 - y) * row));
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

TEST_F(GlRendererTest, PresentPutsTheFinalPictureInTheWindowTexelForTexel) {
    RenderFrame f = emptyFrame(160, 120, {0.2f, 0.4f, 0.8f, 1});
    f.meshes.push_back(unlitBox({0, 0, 5}));
    f.ui.push_back(uiImage(0, 0, 20, 20, Color::green()));
    Pixels drawn = draw(f);
    renderer_->present(160, 120);
    Pixels shown = windowPixels(160, 120);
    EXPECT_EQ(shown.rgba, drawn.rgba);

    // A smaller drawable: the picture is scaled into it whole.
    renderer_->present(80, 60);
    shown = windowPixels(80, 60);
    EXPECT_TRUE(near(shown.at(3, 3), {0, 1, 0}));
    EXPECT_TRUE(near(shown.at(40, 30), {1, 0, 0}));
    EXPECT_TRUE(near(shown.at(77, 57), {0.2f, 0.4f, 0.8f}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Drawn straight into the window (as the player draws), the picture is the one drawn through the
// renderer's own target and presented, scaled scene or not, and readPixels still reads it.
TEST_F(GlRendererTest, DrawnIntoTheWindowThePictureIsTheOneThroughTheTarget) {
    RenderFrame f = emptyFrame(160, 120, {0.2f, 0.4f, 0.8f, 1});
    f.meshes.push_back(unlitBox({0, 0, 5}));
    f.ui.push_back(uiImage(0, 0, 20, 20, Color::green()));
    for (int quality : {1, 2}) {  // Low draws its scene scaled, Medium at full size
        SCOPED_TRACE("quality " + std::to_string(quality));
        Pixels target = draw(f, quality);
        renderer_->present(160, 120);
        Pixels presented = windowPixels(160, 120);
        renderer_->drawsIntoWindow = true;
        Pixels read = draw(f, quality);
        Pixels window = windowPixels(160, 120);
        renderer_->present(160, 120);  // nothing to copy: the picture stays as drawn
        Pixels afterPresent = windowPixels(160, 120);
        renderer_->drawsIntoWindow = false;
        EXPECT_EQ(target.rgba, presented.rgba);
        EXPECT_EQ(window.rgba, target.rgba);
        EXPECT_EQ(read.rgba, target.rgba);
        EXPECT_EQ(afterPresent.rgba, target.rgba);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace pv::test
