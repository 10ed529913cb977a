// The chase camera: behind and above the bus, smoothed, pulled in front of walls, and still when
// switched off.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "packages/vehicle/ChaseCamera.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

class ChaseCameraTest : public ::testing::Test {
  protected:
    // A kinematic bus at the origin heading +z (with its own box, which must not count as a wall),
    // and the camera. A wall, when asked, stands 6 units behind the bus.
    void build(bool wall) {
        app.loadBuilt("Chase", [=, this](Scene& s) {
            bus = s.createObject("Bus");
            bus->tag = "Player";
            bus->addComponent<RigidBody>()->kinematic = true;
            bus->addComponent<BoxCollider>()->size = {2.5f, 3, 12};
            if (wall) {
                SceneObject* w = s.createObject("Building");
                w->transform().setPosition({0, 3, -8});
                w->addComponent<BoxCollider>()->size = {30, 12, 1};  // its face at z = -7.5
            }
            cam = s.createObject("Camera")->addComponent<ChaseCamera>();
        });
    }
    Vector3 camPos() { return cam->transform().position(); }

    HeadlessApp app;
    SceneObject* bus = nullptr;
    ChaseCamera* cam = nullptr;
};

TEST_F(ChaseCameraTest, StartsBehindAndAboveFacingTheBusAndFollowsSmoothly) {
    build(false);
    Vector3 p = camPos();
    EXPECT_NEAR(p.z, -cam->distance, 1e-3f);
    EXPECT_NEAR(p.y, cam->height, 1e-3f);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_GT(cam->transform().forward().z, 0.9f);
    EXPECT_FALSE(cam->blocked());
    // The bus turns to face +x and jumps 10 units: the camera closes the gap over time, not at once.
    bus->transform().setPositionAndRotation({10, 0, 0}, Quaternion::euler(0, 90, 0));
    app.step();
    Vector3 want = cam->wantedPosition();
    EXPECT_NEAR(want.x, 10 - cam->distance, 1e-3f);
    float gap1 = Vector3::distance(camPos(), want);
    EXPECT_GT(gap1, 1.0f);
    app.run(2.0);
    EXPECT_LT(Vector3::distance(camPos(), want), 0.01f * gap1 + 0.01f);
    EXPECT_GT(cam->transform().forward().x, 0.9f);
}

TEST_F(ChaseCameraTest, AWallBehindTheBusPullsTheCameraInFrontOfIt) {
    build(true);
    EXPECT_TRUE(cam->blocked());
    EXPECT_GT(camPos().z, -7.5f);  // on the bus's side of the wall's face
    app.run(1.0);
    EXPECT_TRUE(cam->blocked());
    EXPECT_GT(camPos().z, -7.5f);
    // Drive away from the wall: the view settles back at its full distance.
    bus->transform().setPosition({0, 0, 20});
    app.run(3.0);
    EXPECT_FALSE(cam->blocked());
    EXPECT_NEAR(camPos().z, 20 - cam->distance, 0.05f);
}

TEST_F(ChaseCameraTest, SwitchedOffOrPausedTheViewStaysWhereItIs) {
    build(false);
    Vector3 here = camPos();
    Quaternion look = cam->transform().rotation();
    cam->setEnabled(false);
    bus->transform().setPosition({0, 0, 30});
    app.run(1.0);
    EXPECT_EQ(camPos(), here);
    EXPECT_EQ(cam->transform().rotation(), look);
    cam->setEnabled(true);
    app.engine().time().timeScale = 0;
    app.run(1.0);
    EXPECT_EQ(camPos(), here);
    app.engine().time().timeScale = 1;
    app.step();
    EXPECT_GT(camPos().z, here.z);
}

}  // namespace
