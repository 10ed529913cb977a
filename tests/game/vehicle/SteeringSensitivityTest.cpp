// The steering sensitivity chosen in the settings reaches the driving controls of a real gameplay
// scene: held keys reach a lock sooner or later by it, the wheel needs less or more turn, and a
// choice made during the ride applies at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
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
        EXPECT_NEAR(controls->busInput().steer, c.steerAfterAFifth, 0.02f);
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

// The control scheme and the sensitivity chosen on the main menu's settings card reach the
// driving controls of every mode, so a player who never buys free ride can switch too.
TEST(SteeringSensitivity, TheMenusChoiceReachesTheDrivingControlsOfEveryMode) {
    struct Case {
        const char* scene;
        const char* controls;
        const char* toDriving;  // the button that hands over the bus (null: driving at once)
    };
    const Case cases[] = {
        {Scenes::Career, "vico_Canvas", "Panels/Instructions/Card/Start"},
        {Scenes::Parking, "GamePlay/vico_Canvas", "Panels/SkipPanel/Skip"},
        {Scenes::FreeRide, "vico_Canvas", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        PreferenceStore& store = app.engine().store();
        store.SetInt("Privacy", 1);
        store.SetInt("Level", 1);
        store.SetInt("Parking", 1);
        auto click = [&](const std::string& path) {
            SceneObject* o = app.engine().findPath(path);
            ASSERT_NE(o, nullptr) << path;
            ASSERT_NE(o->getComponent<Button>(), nullptr) << path;
            o->getComponent<Button>()->click();
            app.step();
        };
        app.engine().scenes().loadScene(Scenes::MainMenu);
        app.step(2);
        click("MenuCanvas/Main/Side/Settings");
        click("VolumeSliders/Card/Arrows");
        app.engine().findPath("VolumeSliders/Card/SteeringSlider")->getComponent<Slider>()->setValue(2);
        app.step();

        app.engine().scenes().loadScene(c.scene);
        app.run(1);
        ASSERT_EQ(app.engine().scenes().activeSceneName(), c.scene);
        if (c.toDriving) click(c.toDriving);
        app.step();
        SceneObject* canvas = app.engine().findPath(c.controls);
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(canvas->activeInHierarchy());
        auto* controls = canvas->getComponent<BusControls>();
        EXPECT_EQ(controls->scheme(), ControlScheme::Arrows);
        EXPECT_TRUE(controls->arrowGroup->activeInHierarchy());
        EXPECT_FALSE(controls->wheelGroup->activeInHierarchy());
        EXPECT_FLOAT_EQ(controls->steeringWheel->maxAngle, 225);
        // Held right for a fifth of a second: twice as quick as the bus comes, full lock.
        app.engine().input().keyDown("right");
        app.step(12);
        EXPECT_NEAR(controls->busInput().steer, 1.0f, 0.02f);
        app.engine().input().keyUp("right");
    }
}

}  // namespace
}  // namespace pv
