// The waypoint follower: route order, speed in game time, loop or stop, and standing still while
// disabled or paused.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

class WaypointFollowerTest : public ::testing::Test {
  protected:
    // A mover at the origin and a square route of 10-unit sides: (10,0,0) (10,0,10) (0,0,10) (0,0,0).
    void build(float speed, bool loop) {
        app.loadBuilt("Route", [=, this](Scene& s) {
            mover = s.createObject("Mover");
            follower = mover->addComponent<WaypointFollower>();
            follower->speed = speed;
            follower->loop = loop;
            const Vector3 pts[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
            for (int i = 0; i < 4; ++i) {
                SceneObject* p = s.createObject("P" + std::to_string(i));
                p->transform().setPosition(pts[i]);
                follower->waypoints.push_back(Ref<Transform>(&p->transform()));
            }
        });
    }
    Vector3 pos() { return mover->transform().position(); }

    HeadlessApp app;
    SceneObject* mover = nullptr;
    WaypointFollower* follower = nullptr;
};

// Counts the trigger volumes its object enters and leaves.
class TriggerCount : public Component {
  public:
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
};

void expectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(WaypointFollowerTest, MovesAtSpeedInGameTimeTowardTheFirstPointAndFacesIt) {
    build(6, true);
    Vector3 start = pos();
    app.step(60);  // one second: 6 units along +x
    EXPECT_NEAR(pos().x - start.x, 6.0f, 0.15f);
    EXPECT_NEAR(pos().z, 0.0f, 1e-3f);
    Vector3 f = mover->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-3f);
    // Half time scale: half the distance per frame.
    float x0 = pos().x;
    app.engine().time().timeScale = 0.5f;
    app.step(10);
    EXPECT_NEAR(pos().x - x0, 6.0f * 0.5f * 10 / 60.0f, 1e-3f);
}

TEST_F(WaypointFollowerTest, StandsStillWhileDisabledOrAtTimeScaleZero) {
    build(6, true);
    app.step(30);
    Vector3 here = pos();
    follower->setEnabled(false);
    app.step(120);
    expectNear(pos(), here, 0);
    follower->setEnabled(true);
    app.engine().time().timeScale = 0;
    app.step(120);
    expectNear(pos(), here, 0);
    app.engine().time().timeScale = 1;
    app.step(1);
    EXPECT_GT(pos().x, here.x);
}

TEST_F(WaypointFollowerTest, ReachesThePointsInOrderAndStopsAtTheEndWithoutLoop) {
    build(30, false);
    std::vector<int> order;
    int last = follower->currentIndex();
    for (int i = 0; i < 300; ++i) {
        app.step();
        if (follower->currentIndex() != last) {
            order.push_back(last);
            last = follower->currentIndex();
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(follower->finished());
    expectNear(pos(), {0, 0, 0});
    // Between the first and second point the mover ran along x = 10.
    app.step(60);
    expectNear(pos(), {0, 0, 0});
}

TEST_F(WaypointFollowerTest, LoopsBackToTheFirstPoint) {
    build(30, true);
    app.run(40.0 / 30.0 + 0.1);  // one lap (40 units) and a little more
    EXPECT_EQ(follower->reachedCount(), 4);
    EXPECT_EQ(follower->currentIndex(), 0);
    EXPECT_GT(pos().x, 0.5f);  // on the way to (10,0,0) again
    EXPECT_NEAR(pos().z, 0.0f, 1e-3f);
}

TEST_F(WaypointFollowerTest, ALongFramePassesSeveralPointsWithoutOvershooting) {
    app.frameTime = 1.0 / 3.0;  // 10 units a frame: exactly one point per frame
    build(30, false);            // its first frame moves too
    expectNear(pos(), {10, 0, 0});
    app.engine().time().timeScale = 2;  // 20 units: two points in one frame
    app.step(1);
    expectNear(pos(), {0, 0, 10});
    EXPECT_EQ(follower->currentIndex(), 3);
}

TEST_F(WaypointFollowerTest, ADestroyedPointIsSkipped) {
    build(30, false);
    app.engine().destroy(follower->waypoints[0]->owner());
    app.step(1);  // destroyed at the end of this frame
    Vector3 before = pos();
    app.step(1);
    EXPECT_EQ(follower->currentIndex(), 1);
    Vector3 moved = pos() - before;
    Vector3 want = (Vector3{10, 0, 10} - before).normalized();
    EXPECT_NEAR(Vector3::dot(moved.normalized(), want), 1.0f, 1e-3f);
}

TEST_F(WaypointFollowerTest, AKinematicBodyOnTheMoverPassesThroughATriggerOnItsRoute) {
    build(10, false);
    mover->addComponent<RigidBody>()->kinematic = true;
    mover->addComponent<BoxCollider>();
    auto* count = mover->addComponent<TriggerCount>();
    SceneObject* gate = app.scene().createObject("Gate");
    gate->transform().setPosition({5, 0, 0});  // across the first leg
    auto* box = gate->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 4, 4};
    app.run(1.5);
    EXPECT_EQ(count->enters, 1);
    EXPECT_EQ(count->exits, 1);
}

}  // namespace
