// The menu's camera helpers: the circling camera, the held zoom and the turntable.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/vehicle/My_camera.h"
#include "game/vehicle/RotateAroundCar.h"
#include "game/vehicle/RoutationCon.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

// Compares the straight-line distance, not each axis on its own, and a distance of exactly eps
// already counts as apart.
bool near(Vector3 a, Vector3 b, float eps = 1e-3f) {
    return (a - b).magnitude() < eps;
}

// Each case places the camera somewhere unrelated to its target, so the framing has to move it:
// from the origin looking along +z, with the target at (4, 0, 4) and distance 6, it belongs at (4,
// 0, -2) before any circling.
TEST(MenuCameras, TheCirclingCameraFramesItsTargetAheadThenCirclesItAtSevenDegreesASecond) {
    struct Case {
        Vector3 start, euler, target;
        float distance;
    };
    for (Case c :
         {Case{{50, 20, -3}, {15, 200, 0}, {0, 1.5f, 0}, 10}, Case{{0, 0, 0}, {0, 0, 0}, {4, 0, 4}, 6},
          Case{{-7, 2, 9}, {30, -45, 0}, {2, 1, -3}, 13}}) {
        // A new app for each case keeps the scene and clock of one from reaching the next.
        test::HeadlessApp app;
        RotateAroundCar* rig = nullptr;
        SceneObject* target = nullptr;
        app.loadBuilt("Menu", [&](Scene& s) {
            target = s.createObject("Bus");
            target->transform().setPosition(c.target);
            SceneObject* cam = s.createObject("Camera");
            cam->transform().setPosition(c.start);
            cam->transform().setEulerAngles(c.euler);
            rig = cam->addComponent<RotateAroundCar>();
            rig->target = &target->transform();
            rig->distance = c.distance;
        });
        Transform& cam = rig->transform();
        // The load frame has also circled it one small step, which keeps the target ahead.
        Vector3 startForward = Quaternion::euler(c.euler) * Vector3::forward();
        // Circling about the vertical axis changes the x and z of the view direction but not its
        // y, so y can still be compared after the load frame has turned the camera. With a pitch
        // of 15 it stays near -0.259.
        EXPECT_NEAR(cam.forward().y, startForward.y, 1e-4f) << "its rotation is kept (but for the circling)";
        Vector3 ahead = cam.position() + cam.forward() * c.distance;
        EXPECT_TRUE(near(ahead, c.target)) << "the target is distance ahead along the view axis";
        EXPECT_NEAR(Vector3::distance(cam.position(), c.target), c.distance, 1e-3f);
        // Despite the name, the offset keeps its height: the heading below uses x and z, and y is
        // compared separately.
        Vector3 flatBefore = cam.position() - c.target;
        app.run(2.0);
        Vector3 flatAfter = cam.position() - c.target;
        float before = std::atan2(flatBefore.x, flatBefore.z), after = std::atan2(flatAfter.x, flatAfter.z);
        // Headings jump at half a turn, so the plain difference can be a full turn off. From 175
        // to -171 degrees it is -346, which remainder brings back to 14.
        float turned = std::remainder(after - before, 2 * Mathf::PI) * Mathf::Rad2Deg;
        // Two seconds at 7 degrees a second. The sign is dropped, so either direction passes, and
        // the tolerance leaves room for about one frame of turning.
        EXPECT_NEAR(std::fabs(turned), 14.0f, 0.2f);
        EXPECT_NEAR(flatAfter.y, flatBefore.y, 1e-3f) << "about the vertical axis";
        EXPECT_TRUE(near(cam.position() + cam.forward() * c.distance, c.target)) << "still facing it";
    }
}

TEST(MenuCameras, TheCirclingCameraStandsStillWhilePaused) {
    test::HeadlessApp app;
    RotateAroundCar* rig = nullptr;
    app.loadBuilt("Menu", [&](Scene& s) {
        SceneObject* target = s.createObject("Bus");
        rig = s.createObject("Camera")->addComponent<RotateAroundCar>();
        rig->target = &target->transform();
    });
    app.engine().time().timeScale = 0;
    // Read after loading, because the load frame ran at normal speed and may already have moved
    // the camera.
    Vector3 p = rig->transform().position();
    app.run(1.0);
    EXPECT_TRUE(near(rig->transform().position(), p));
}

// The limits decide whether a step is taken; they do not clamp its result. Held at 54.8, the view
// takes one more step to 55.3 and stays there. A view that starts beyond the limit it is heading
// for, such as 30 released or 60 held, is left alone.
TEST(MenuCameras, TheZoomStepsHalfADegreeAFrameBetweenFortyAndFiftyFive) {
    struct Case {
        float start;
        bool held;
        int frames;
        float after;
    };
    for (Case c : {Case{40, true, 30, 55}, Case{40, true, 45, 55}, Case{54.8f, true, 1, 55.3f},
                   Case{54.8f, true, 5, 55.3f}, Case{47, false, 14, 40}, Case{47, false, 30, 40},
                   Case{55, false, 30, 40}, Case{30, false, 10, 30}, Case{60, true, 10, 60}}) {
        test::HeadlessApp app;
        My_camera* zoom = nullptr;
        app.loadBuilt("Menu", [&](Scene& s) {
            SceneObject* o = s.createObject("Camera");
            auto* cam = o->addComponent<Camera>();
            cam->fieldOfView = c.start;
            zoom = o->addComponent<My_camera>();
            zoom->cam = cam;
        });
        // The load frame already ran one update without the button.
        zoom->cam->fieldOfView = c.start;
        if (c.held)
            zoom->btn_pressed();
        else
            zoom->btn_released();
        app.engine().time().timeScale = 0;  // per frame, not per second: a pause does not stop it
        app.step(c.frames);
        EXPECT_NEAR(zoom->cam->fieldOfView, c.after, 1e-4f)
            << c.start << (c.held ? " held " : " released ") << c.frames;
    }
}

TEST(MenuCameras, TheTurntableSpinsAboutItsOwnUpAxis) {
    test::HeadlessApp app;
    RoutationCon* table = nullptr;
    app.loadBuilt("Menu", [&](Scene& s) {
        SceneObject* o = s.createObject("Turntable");
        o->transform().setEulerAngles({0, 0, 20});  // tilted: its own axis, not the world's
        table = o->addComponent<RoutationCon>();
    });
    Vector3 up = table->transform().up();
    Vector3 f0 = table->transform().forward();
    app.run(2.0);
    // This tells the two axes apart: 30 degrees about the world's vertical would carry the tilted
    // up vector about 0.18 away, far beyond the tolerance.
    EXPECT_TRUE(near(table->transform().up(), up));
    // Forward is at right angles to the spin axis, so the angle between the two forwards is the
    // turn itself. Rounding can push the dot product just past 1, where acos gives NaN, hence the
    // clamp.
    float angle =
        std::acos(Mathf::clamp(Vector3::dot(f0, table->transform().forward()), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    EXPECT_NEAR(angle, 30.0f + 15.0f / 60.0f, 0.3f) << "15 degrees a second (the load frame counts too)";
    app.engine().time().timeScale = 0;
    Quaternion r = table->transform().rotation();
    app.run(1.0);
    // Exact equality is intended: while paused, not even a tiny rotation may be applied.
    EXPECT_EQ(table->transform().rotation(), r);
}

}  // namespace
}  // namespace pv
