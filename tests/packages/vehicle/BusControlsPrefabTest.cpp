// The controls prefab as a scene places it: every reference resolves and each widget is reachable
// by a touch at its own screen point.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/UiSystem.h"
#include "packages/vehicle/BusControls.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/SteeringWheel.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

// Loads the controls prefab from the content folder beside a bus and works it by touch. build
// stores the layout choice, loads the scene, steps once and only then looks up the two components,
// so it has to come first in a test. Touches go in at the screen points UiSystem reports, and
// results are read from the controller's busInput, which covers the whole path from widget to bus.
class BusControlsPrefabTest : public ::testing::Test {
  protected:
    void build(int control) {
        app.engine().store().SetInt("control", control);
        app.loadBuilt("Drive", [this](Scene& s) {
            SceneLoader loader(std::string(PARVOLO_SOURCE_DIR) + "/content");
            // The "Player" tag is how build finds the bus again; being kinematic, it stays put
            // under held pedals.
            loader.loadText(R"({"objects": [
                {"name": "Bus", "tag": "Player", "components": [
                    {"component": "RigidBody", "kinematic": true}, {"component": "BusController"}]},
                {"prefab": "BusControls"}]})",
                            "test", s);
        });
        app.step();
        controls = app.engine().findComponent<BusControls>();
        ASSERT_NE(controls, nullptr);
        controller = app.engine().findWithTag("Player")->getComponent<BusController>();
    }
    // Presses the widget at its screen point and holds for a second.
    void hold(Ref<HoldButton>& b, int id) {
        auto p = UiSystem::of(app.engine())->screenPointOf(b->gameObject());
        ASSERT_TRUE(p.has_value()) << b->gameObject().path();
        // A widget can have a screen point and still be covered by another, so reachability is
        // checked separately.
        EXPECT_TRUE(UiSystem::of(app.engine())->pressReaches(b->gameObject())) << b->gameObject().path();
        // No Up follows: the finger stays down after hold returns, so each further hold needs an
        // id of its own.
        app.engine().input().pointer({PointerEvent::Type::Down, id, *p});
        app.run(1.0);
    }

    HeadlessApp app;
    BusControls* controls = nullptr;
    BusController* controller = nullptr;
};

TEST_F(BusControlsPrefabTest, WheelLayoutDrivesTheBusWithThreeFingers) {
    build(1);
    EXPECT_TRUE(controls->wheelGroup->activeSelf());
    EXPECT_FALSE(controls->arrowGroup->activeSelf());
    hold(controls->accelerator, 1);
    hold(controls->handbrakeButton, 2);
    SteeringWheel& wheel = *controls->steeringWheel;
    Vector2 c = *UiSystem::of(app.engine())->screenPointOf(wheel.gameObject());
    // Screen y grows downwards, so this is the top of the wheel; the move to its right side is a
    // quarter turn clockwise.
    app.engine().input().pointer({PointerEvent::Type::Down, 3, c + Vector2{0, -100}});
    app.step();
    app.engine().input().pointer({PointerEvent::Type::Move, 3, c + Vector2{100, 0}});
    app.step();
    EXPECT_NEAR(wheel.angle(), 90, 0.5f);
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 1);
    EXPECT_TRUE(controller->busInput().handbrake);
    // 90 of the 450 degrees to the lock is 0.2.
    EXPECT_NEAR(controller->busInput().steer, 0.2f, 2e-3f);
    hold(controls->brakePedal, 4);
    EXPECT_FLOAT_EQ(controller->busInput().brake, 1);
}

TEST_F(BusControlsPrefabTest, ArrowLayoutSteersWithTheArrowButtons) {
    build(2);
    EXPECT_FALSE(controls->wheelGroup->activeSelf());
    EXPECT_TRUE(controls->arrowGroup->activeSelf());
    hold(controls->leftButton, 1);
    EXPECT_FLOAT_EQ(controller->busInput().steer, -1);
}

}  // namespace
