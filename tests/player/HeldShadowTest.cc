// Where the sun's held map lies, where the frame's map lies in it, and when the held map is drawn
// again (whole, or a strip a frame) as the camera moves and batches come and go.
#include "app/player/HeldShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/player/CameraMath.h"

namespace pv::test {
namespace {

const Vector3 kToSun = Vector3{0.4f, 0.77f, -0.5f}.normalized();  // 50 degrees up, as the scenes' sun

StaticBatch batchOf(size_t members) {
    StaticBatch b;
    b.mesh = std::make_shared<MeshData>();
    b.members = members;
    return b;
}

// A world point's texel coordinates in a map of `texels` a side drawn with `vp`.
Vector3 texelOf(const Matrix4& vp, Vector3 p, int texels) {
    const Vector3 c = vp.multiplyPoint(p);
    return {(c.x * 0.5f + 0.5f) * float(texels), (c.y * 0.5f + 0.5f) * float(texels), c.z};
}

// The frame's map is a window of whole texels of the held one, of today's texels a metre, and
// reaches at least as far along the sun's rays as a map drawn around the focus alone.
TEST(HeldShadowBoxTest, TheFrameMapIsAWholeTexelWindowOfTheHeldOne) {
    for (int size : {1024, 2048}) {
        SCOPED_TRACE(size);
        const float radius = HeldShadow::radius(size);
        EXPECT_NEAR(HeldShadow::texel(size), 2 * radius / float(size), 1e-6f);
        EXPECT_GE(float(HeldShadow::slackTexels(size)) * HeldShadow::texel(size), HeldShadow::kSlack);
        EXPECT_TRUE(HeldShadow::holdable(size));
        const HeldShadowBox box = HeldShadow::boxAround(kToSun, size, {130.3f, 0.4f, -71.9f});
        EXPECT_EQ(box.texels, size + 2 * HeldShadow::slackTexels(size));
        const Matrix4 held = HeldShadow::heldViewProjection(box);
        for (Vector3 focus : {Vector3{130.3f, 0.4f, -71.9f}, Vector3{133.9f, 1.2f, -69.0f}, Vector3{126.1f, 0, -75.2f}}) {
            const HeldShadowWindow w = HeldShadow::frameWindow(box, focus);
            ASSERT_TRUE(w.inside);
            const Matrix4 frame = HeldShadow::frameViewProjection(box, w);
            // The focus is in the middle of the frame's map, to half a texel.
            const Vector3 f = texelOf(frame, focus, size);
            EXPECT_NEAR(f.x, size / 2.0f, 0.51f);
            EXPECT_NEAR(f.y, size / 2.0f, 0.51f);
            // Any point lies on the same texel of both maps, shifted by the window, at the same depth.
            for (Vector3 p : {focus + Vector3{7, 12, -3}, focus + Vector3{-radius * 0.7f, 0, radius * 0.5f}}) {
                const Vector3 a = texelOf(held, p, box.texels), b = texelOf(frame, p, size);
                EXPECT_NEAR(a.x - float(w.x), b.x, 0.01f);
                EXPECT_NEAR(a.y - float(w.y), b.y, 0.01f);
                EXPECT_NEAR(a.z, b.z, 1e-5f);
            }
            // Along the rays: 3 radii towards the sun and away from it are inside the depth range.
            for (float along : {-3 * radius + 0.2f, 3 * radius - 0.2f}) {
                const float z = frame.multiplyPoint(focus + kToSun * along).z;
                EXPECT_GT(z, -1);
                EXPECT_LT(z, 1);
            }
        }
    }
    EXPECT_FALSE(HeldShadow::holdable(4096)) << "too large to hold twice more";
    EXPECT_FALSE(HeldShadow::holdable(0));
}

// The mesh programs' fixed bias is a share of the depth range: over the held map's longer range
// it is shifted back to the same metres as the map drawn around the focus alone.
TEST(HeldShadowBoxTest, TheCompareBiasKeepsItsMetres) {
    for (int size : {1024, 2048}) {
        const float radius = HeldShadow::radius(size);
        const float direct = 6 * radius - 0.1f, held = 6 * radius + 2 * HeldShadow::depthSlack(size) - 0.1f;
        EXPECT_NEAR((0.0015f - HeldShadow::depthShift(size)) * held, 0.0015f * direct, 1e-4f) << size;
    }
}

class HeldShadowTest : public ::testing::Test {
protected:
    HeldShadow::Step frame(Vector3 focus, bool drawnLastFrame = true) {
        HeldShadow::Step s = map.plan(toSun, size, focus, batches, drawnLastFrame);
        // The frame's map always lies inside the shown one.
        EXPECT_TRUE(HeldShadow::frameWindow(map.shownBox(), focus).inside);
        return s;
    }
    // Frames until the next map, begun now, is shown; false unless it is drawn a strip a frame.
    bool redrawnOverStrips(Vector3 focus = {}) {
        for (int i = 0; i < HeldShadow::kStrips; ++i) {
            const HeldShadow::Step s = frame(focus);
            if (s.wholeNow || s.stripFrom != i || s.stripTo != i + 1 || s.completes != (i == HeldShadow::kStrips - 1))
                return false;
        }
        return true;
    }
    HeldShadow map;
    Vector3 toSun = kToSun;
    int size = 1024;
    StaticBatch a = batchOf(5), b = batchOf(3);
    std::vector<const StaticBatch*> batches{&a};
};

TEST_F(HeldShadowTest, TheFirstFrameDrawsWholeAndAStillCameraNothingMore) {
    const HeldShadow::Step s = frame({});
    EXPECT_TRUE(s.wholeNow);
    EXPECT_TRUE(map.holds(a));
    EXPECT_TRUE(map.drawnHolds(a, s));
    for (int i = 0; i < 10; ++i) {
        const HeldShadow::Step still = frame({});
        EXPECT_FALSE(still.wholeNow);
        EXPECT_EQ(still.stripTo, still.stripFrom);
    }
}

// Driving along at 15 m/s, at 60 and at 21 frames a second: the next map is begun once the
// camera has moved kBeginAt and shown before the frame's square leaves the one shown; no frame
// draws a whole one.
TEST_F(HeldShadowTest, DrivingAlongDrawsTheNextMapAheadOfTheEdge) {
    for (float step : {0.25f, 0.7f}) {
        SCOPED_TRACE(step);
        map.reset();
        frame({});
        int redraws = 0;
        const int frames = int(300 / step);
        for (int i = 1; i <= frames; ++i) {
            const Vector3 at{step * float(i), 0, 0.3f * step * float(i)};
            const HeldShadow::Step s = frame(at);
            ASSERT_FALSE(s.wholeNow) << i;
            ASSERT_LE(s.stripTo - s.stripFrom, 1) << i;
            redraws += s.completes;
            if (s.stripTo > s.stripFrom) {
                EXPECT_TRUE(map.drawnHolds(a, s));
            }
        }
        // A held map lasts about kBeginAt of the sun's view's metres.
        EXPECT_GE(redraws, 30);
        EXPECT_LE(redraws, 150);
    }
}

TEST_F(HeldShadowTest, MovingFasterThanTheMarginDrawsTheRestOfTheNextMapAtOnce) {
    const Matrix4 v = HeldShadow::sunView(toSun);
    const Vector3 right{v.m[0], v.m[4], v.m[8]};  // across the sun's view
    frame({});
    Vector3 at{};
    HeldShadow::Step s;
    do {
        at += right;
        s = frame(at);
    } while (s.stripTo == s.stripFrom);
    ASSERT_FALSE(s.wholeNow);
    ASSERT_EQ(s.stripFrom, 0);
    at += right * (0.8f * HeldShadow::kSlack);  // out of the shown map, still inside the next one
    s = frame(at);
    EXPECT_FALSE(s.wholeNow);
    EXPECT_EQ(s.stripFrom, 1);
    EXPECT_EQ(s.stripTo, HeldShadow::kStrips);
    EXPECT_TRUE(s.completes);
}

TEST_F(HeldShadowTest, AJumpAnotherSunOrMapSizeOrAMissedFrameDrawWholeAtOnce) {
    struct Case {
        const char* name;
        Vector3 sun;
        int size;
        Vector3 at;
        bool drawnLastFrame;
    };
    const Case cases[] = {
        {"a jump", kToSun, 1024, {40, 0, 0}, true},
        {"along the rays beyond the depth's slack", kToSun, 1024, kToSun * 40, true},
        {"another sun", Vector3{-0.4f, 0.77f, -0.5f}.normalized(), 1024, {}, true},
        {"another map size", kToSun, 2048, {}, true},
        {"not drawn last frame", kToSun, 1024, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.reset();
        toSun = kToSun, size = 1024;
        frame({});
        toSun = c.sun, size = c.size;
        EXPECT_TRUE(frame(c.at, c.drawnLastFrame).wholeNow);
    }
    // A next map begun is given up for a jump: the one drawn whole is shown, and nothing follows.
    map.reset();
    toSun = kToSun, size = 1024;
    frame({});
    batches.push_back(&b);
    EXPECT_EQ(frame({}).stripFrom, 0);
    EXPECT_TRUE(frame({80, 0, 0}).wholeNow);
    const HeldShadow::Step after = frame({80, 0, 0});
    EXPECT_EQ(after.stripTo, after.stripFrom);
}

// A batch merged later is not held (drawn over the copy) until the next map, drawn a strip a
// frame, holds it. A batch rebuilt with a member more (one joined: what the held map had is
// still there) is the same; with a member fewer (one left: its shadow would stay where it stood)
// the shown map is drawn again whole. None of the batches left: another scene.
TEST_F(HeldShadowTest, BatchesComingAndGoing) {
    frame({});
    batches = {&a, &b};
    EXPECT_FALSE(map.holds(b));
    ASSERT_TRUE(redrawnOverStrips());
    EXPECT_TRUE(map.holds(b));

    StaticBatch joined = batchOf(a.members + 1);
    batches = {&joined, &b};
    EXPECT_FALSE(map.holds(joined));
    ASSERT_TRUE(redrawnOverStrips());
    EXPECT_TRUE(map.holds(joined));
    EXPECT_FALSE(map.holds(a));

    StaticBatch left = batchOf(joined.members - 1);
    batches = {&left, &b};
    HeldShadow::Step s = frame({});
    EXPECT_TRUE(s.wholeNow);
    EXPECT_TRUE(map.holds(left));

    // A leaver while the next map is drawn: the shown one is drawn again whole at once.
    StaticBatch more = batchOf(2);
    batches = {&left, &b, &more};
    EXPECT_EQ(frame({}).stripFrom, 0);
    StaticBatch fewer = batchOf(b.members - 1);
    batches = {&left, &fewer, &more};
    EXPECT_TRUE(frame({}).wholeNow);

    StaticBatch other = batchOf(9);
    batches = {&other};
    EXPECT_TRUE(frame({}).wholeNow) << "another scene";
    batches.clear();
    EXPECT_TRUE(frame({}).wholeNow) << "none left";
}

TEST_F(HeldShadowTest, AFreedBatchIsNotHeldUnderItsOldAddress) {
    frame({});
    a.mesh = std::make_shared<MeshData>();
    EXPECT_FALSE(map.holds(a));
}

}  // namespace
}  // namespace pv::test
