// The steering sensitivity chosen in the settings reaches the driving controls of a real gameplay
// scene: held keys reach a lock sooner or later by it, the wheel needs less or more turn, and a
// choice made during the ride applies at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/Scenes.h"
#include "game/vehicle/SteeringSensitivity.h"
#include "packages/vehicle/BusControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

TEST(SteeringSensitivity, TheStoredChoiceSetsHowQuicklyTheFreeRideBusSteers) {
    struct Case {
        float stored;  // 0: never chosen
        float steerAfterAFifth;
        float wheelTurn;
    };
    // Held right for a fifth of a second: the controls come at 2.5 a second toward full lock
    // and 450 degrees of wheel for it.
    const Case cases[] = {{0, 0.5f, 450}, {1, 0.5f, 450}, {2, 1.0f, 225}, {0.5f, 0.25f, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        if (c.stored > 0) app.engine().store().SetFloat("sensitivity", c.stored);
        app.engine().scenes().loadScene(Scenes::FreeRide);
        app.step(2);
        SceneObject* canvas = app.engine().findPath("vico_Canvas");
        ASSERT_NE(canvas, nullptr);
        auto* controls = canvas->getComponent<BusControls>();
        ASSERT_NE(canvas->getComponent<SteeringSensitivity>(), nullptr);
        EXPECT_FLOAT_EQ(controls->steeringWheel->maxAngle, c.wheelTurn);
        app.engine().input().keyDown("right");
        app.step(12);
        EXPECT_NEAR(controls->steer(), c.steerAfterAFifth, 0.02f);
        app.engine().input().keyUp("right");
    }
}

TEST(SteeringSensitivity, AChoiceMadeDuringTheRideAppliesAtOnce) {
    test::HeadlessApp app;
    installContent(app.engine(), kContent);
    app.engine().scenes().loadScene(Scenes::FreeRide);
    app.step(2);
    auto* controls = app.engine().findPath("vico_Canvas")->getComponent<BusControls>();
    float base = controls->steerRate;
    app.engine().store().SetFloat("sensitivity", 1.5f);
    app.step();
    EXPECT_FLOAT_EQ(controls->steerRate, base * 1.5f);
    EXPECT_FLOAT_EQ(controls->steeringWheel->maxAngle, 300);
}

}  // namespace
}  // namespace pv
