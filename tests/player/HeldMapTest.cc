// When the mini-map's held picture is drawn again, whole or a strip a frame, and what it holds.
#include "app/player/HeldMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pv::test {
namespace {

// The free ride's mini-map: 70 m of half-height in a 256x252 viewport.
HeldMapLook mapLook() {
    HeldMapLook l;
    l.orthographicSize = 70;
    l.viewW = 256, l.viewH = 252;
    l.height = 160, l.nearClip = 1, l.farClip = 260;
    return l;
}

StaticBatch batch() {
    StaticBatch b;
    b.mesh = std::make_shared<MeshData>();
    return b;
}

class HeldMapTest : public ::testing::Test {
protected:
    // One frame's plan with the camera at `x`, 0, `z`, shown the frame before.
    HeldMap::Step frame(float x, float z = 0, bool shownLastFrame = true) {
        return map.plan(look, {x, 160, z}, batches, rebuilds, shownLastFrame);
    }
    // Frames until the picture begun now is shown; false if none is begun or it never completes.
    bool redrawnOverStrips(float x = 0) {
        for (int i = 0; i < HeldMap::kStrips; ++i) {
            HeldMap::Step s = frame(x);
            if (s.wholeNow || s.strip != i || s.completes != (i == HeldMap::kStrips - 1)) return false;
        }
        return true;
    }
    HeldMap map;
    HeldMapLook look = mapLook();
    StaticBatch a = batch(), b = batch();
    std::vector<const StaticBatch*> batches{&a};
    int64_t rebuilds = 1;
};

TEST_F(HeldMapTest, TheFirstFrameDrawsWholeAndAStillViewNothingMore) {
    HeldMap::Step s = frame(0);
    EXPECT_TRUE(s.wholeNow);
    EXPECT_TRUE(HeldMap::fits(s.region, look, {0, 160, 0}));
    EXPECT_TRUE(map.holds(a));
    // At about the viewport's own texels a metre, the square wider than the view's turning circle.
    EXPECT_NEAR(float(s.region.texels) / (2 * s.region.half), 252.0f / 140.0f, 0.1f);
    EXPECT_GT(s.region.half, HeldMap::viewRadius(look));
    for (int i = 0; i < 10; ++i) {
        s = frame(0);
        EXPECT_FALSE(s.wholeNow);
        EXPECT_EQ(s.strip, -1);
    }
}

// What the picture holds changes: a batch made (a rebuild), one gone, the quality or light. The
// next picture is drawn over kStrips frames and then shown; until then what it would add is not
// held (so it is drawn over the picture).
TEST_F(HeldMapTest, ChangesDrawTheNextPictureAStripAFrame) {
    frame(0);
    batches = {&a, &b};
    ++rebuilds;
    EXPECT_FALSE(map.holds(b));
    ASSERT_TRUE(redrawnOverStrips());
    EXPECT_TRUE(map.holds(b));
    EXPECT_EQ(frame(0).strip, -1);

    batches = {&b};  // a's batch is gone (moved, out of the scene) without a rebuild
    EXPECT_TRUE(redrawnOverStrips());
    EXPECT_FALSE(map.holds(a));

    int q = 0;
    look.quality = &q;
    EXPECT_TRUE(redrawnOverStrips());
    look.sun = {1, 0.5f, 0.5f, 1};
    EXPECT_TRUE(redrawnOverStrips());
}

// A batch rebuilt under the address of a freed one is not taken for it.
TEST_F(HeldMapTest, AFreedBatchIsNotHeldUnderItsOldAddress) {
    frame(0);
    a.mesh = std::make_shared<MeshData>();
    EXPECT_FALSE(map.holds(a));
}

// Driving along: the next picture is begun before the view leaves the one shown, and shown
// before it does; no frame draws a whole one.
TEST_F(HeldMapTest, DrivingAwayDrawsTheNextPictureAheadOfTheEdge) {
    frame(0);
    int redraws = 0;
    for (int i = 1; i <= 1500; ++i) {
        const float x = 0.5f * float(i), z = 0.2f * float(i);  // 15 m/s at 30 fps
        HeldMap::Step s = frame(x, z);
        ASSERT_FALSE(s.wholeNow) << i;
        ASSERT_TRUE(HeldMap::fits(map.shownRegion(), look, {x, 160, z})) << i;
        redraws += s.completes;
    }
    EXPECT_GE(redraws, 5);
}

TEST_F(HeldMapTest, AJumpAnotherSceneOrANewDepthDrawsWholeAtOnce) {
    frame(0);
    EXPECT_TRUE(frame(500).wholeNow) << "a jump";
    EXPECT_TRUE(frame(500, 0, false).wholeNow) << "not shown last frame";
    StaticBatch other = batch();
    batches = {&other};
    EXPECT_TRUE(frame(500).wholeNow) << "none of its batches left";
    look.height = 200;
    EXPECT_TRUE(frame(500).wholeNow) << "the depth means other heights";
    // A change begun is given up for a jump: the picture drawn whole is the one shown.
    ++rebuilds;
    EXPECT_EQ(frame(500).strip, 0);
    EXPECT_TRUE(frame(-500).wholeNow);
    EXPECT_EQ(frame(-500).strip, -1);
}

}  // namespace
}  // namespace pv::test
