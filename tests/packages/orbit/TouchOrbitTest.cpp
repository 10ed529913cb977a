// The menu camera's orbit: drag turns it within the pitch limits, pinch and wheel zoom within the
// distance limits, UI presses and a disabled orbit leave it alone.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "packages/orbit/TouchOrbit.h"
#include "tests/engine/ui/UiTestKit.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

class TouchOrbitTest : public ::testing::Test {
  protected:
    void build(bool withButton = false) {
        app.loadBuilt("Menu", [=, this](Scene& s) {
            SceneObject* bus = s.createObject("Bus");
            bus->transform().setPosition({5, 0, 5});
            SceneObject* cam = s.createObject("Camera");
            // 10 units behind the bus's look point, level with it.
            cam->transform().setPosition({5, 1.5f, -5});
            orbit = cam->addComponent<TouchOrbit>();
            orbit->target = Ref<Transform>(&bus->transform());
            orbit->minPitch = 5;
            orbit->maxPitch = 60;
            if (withButton) {
                SceneObject* canvas = makeCanvas(s, "Canvas");
                button = makeImage(s, canvas, "Play", {0.5f, 0.5f}, {0, 0}, {200, 200});
            }
        });
    }
    void drag(Vector2 from, Vector2 to, int id = 1, int steps = 4) {
        Input& in = app.engine().input();
        in.pointer({PointerEvent::Type::Down, id, from});
        app.step();
        for (int i = 1; i <= steps; ++i) {
            in.pointer({PointerEvent::Type::Move, id, from + (to - from) * (float(i) / steps)});
            app.step();
        }
        in.pointer({PointerEvent::Type::Up, id, to});
        app.step();
    }
    Vector3 pivot() { return orbit->target->position() + orbit->targetOffset; }
    // The camera stays at its distance from the look point and faces it.
    void expectFacingPivot() {
        Transform& t = orbit->transform();
        Vector3 to = pivot() - t.position();
        EXPECT_NEAR(to.magnitude(), orbit->distance, 1e-3f);
        EXPECT_NEAR(Vector3::dot(to.normalized(), t.forward()), 1.0f, 1e-4f);
    }

    HeadlessApp app;
    TouchOrbit* orbit = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(TouchOrbitTest, StartsFromTheCamerasPoseWithPitchClampedToTheLimits) {
    build();
    EXPECT_NEAR(orbit->distance, 10.0f, 1e-3f);
    EXPECT_NEAR(orbit->yaw(), 0.0f, 1e-3f);
    EXPECT_NEAR(orbit->pitch(), 5.0f, 1e-3f);  // it stood level; the lowest allowed is 5 degrees
    expectFacingPivot();
    EXPECT_GT(orbit->transform().position().y, pivot().y);
}

TEST_F(TouchOrbitTest, DragTurnsYawFreelyAndPitchOnlyWithinItsLimits) {
    build();
    drag({400, 300}, {600, 300});  // 200 px right
    EXPECT_NEAR(orbit->yaw(), 200 * 0.25f, 1e-2f);
    EXPECT_NEAR(orbit->pitch(), 5.0f, 1e-3f);
    expectFacingPivot();
    drag({400, 100}, {400, 700});  // far down: up to the top limit and no further
    EXPECT_NEAR(orbit->pitch(), 60.0f, 1e-3f);
    expectFacingPivot();
    drag({400, 700}, {400, 500});  // back up 200 px
    EXPECT_NEAR(orbit->pitch(), 10.0f, 1e-2f);
    drag({400, 700}, {400, 0});
    EXPECT_NEAR(orbit->pitch(), 5.0f, 1e-3f);
    expectFacingPivot();
}

TEST_F(TouchOrbitTest, PinchAndWheelZoomWithinTheDistanceLimits) {
    build();
    Input& in = app.engine().input();
    in.pointer({PointerEvent::Type::Down, 1, {500, 360}});
    in.pointer({PointerEvent::Type::Down, 2, {700, 360}});
    app.step();
    in.pointer({PointerEvent::Type::Move, 2, {900, 360}});  // span 200 -> 400: half the distance
    app.step();
    EXPECT_NEAR(orbit->distance, 5.0f, 1e-3f);
    float yawBefore = orbit->yaw();
    in.pointer({PointerEvent::Type::Move, 1, {300, 360}});  // spread further: held at the minimum
    app.step();
    EXPECT_NEAR(orbit->distance, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(orbit->yaw(), yawBefore);  // a two-finger move does not turn the view
    in.pointer({PointerEvent::Type::Up, 1, {300, 360}});
    in.pointer({PointerEvent::Type::Up, 2, {900, 360}});
    app.step();
    in.scroll(-3);  // wheel back: farther
    app.step();
    EXPECT_NEAR(orbit->distance, 8.0f, 1e-3f);
    in.scroll(-30);
    app.step();
    EXPECT_NEAR(orbit->distance, 20.0f, 1e-3f);
    expectFacingPivot();
}

TEST_F(TouchOrbitTest, PressesOnTheUiAndADisabledOrbitLeaveTheViewAlone) {
    build(true);
    Vector3 before = orbit->transform().position();
    drag({640, 360}, {900, 600});  // starts on the button
    EXPECT_NEAR(orbit->yaw(), 0.0f, 1e-3f);
    EXPECT_EQ(orbit->transform().position(), before);
    orbit->setEnabled(false);
    drag({100, 100}, {500, 500});
    app.engine().input().scroll(5);
    app.step();
    EXPECT_EQ(orbit->transform().position(), before);
    EXPECT_NEAR(orbit->distance, 10.0f, 1e-3f);
}

}  // namespace
