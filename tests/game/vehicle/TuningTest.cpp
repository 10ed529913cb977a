// The steering tuning panel, the control-scheme choice and the brake lights of the selected bus.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/vehicle/BrakeKeys.h"
#include "game/vehicle/CarChange.h"
#include "game/vehicle/Carcontrol.h"
#include "game/vehicle/breaklights.h"
#include "packages/vehicle/BusController.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

// Gives each test a fresh scene: a bus whose BusController holds the tuned values, and a panel
// carrying CarChange, Carcontrol and breaklights, wired to that bus and to bare marker objects.
// Tests call the component methods directly and step the app where the result is only produced per
// frame.
class TuningFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app.loadBuilt("Tuning", [&](Scene& s) {
            SceneObject* bus = s.createObject("Bus");
            controller = bus->addComponent<BusController>();
            controller->setEnabled(false);  // only its settings matter here
            SceneObject* panel = s.createObject("Panel");
            tuning = panel->addComponent<CarChange>();
            tuning->vico = Ref<BusController>(controller);
            tuning->txt1 = Ref<Text>(s.createObject("Angle", panel)->addComponent<Text>());
            tuning->txt2 = Ref<Text>(s.createObject("Speed", panel)->addComponent<Text>());
            tuning->carA = Ref<SceneObject>(s.createObject("CarA"));
            tuning->carB = Ref<SceneObject>(s.createObject("CarB"));
            // Exactly one of the two vehicles starts shown, which is the state the first swap in
            // the change() test relies on.
            tuning->carB->setActive(false);
            choice = panel->addComponent<Carcontrol>();
            choice->steeringselect = Ref<SceneObject>(s.createObject("WheelMark"));
            choice->arrowselect = Ref<SceneObject>(s.createObject("ArrowMark"));
            lights = panel->addComponent<breaklights>();
            // All three start dark, so one found lit was switched on by the brake code.
            for (const char* name : {"Lights0", "Lights2", "Lights1"}) {
                SceneObject* l = s.createObject(name);
                l->setActive(false);
            }
            lights->lights = Ref<SceneObject>(s.findPath("Lights0"));
            // The field numbers do not follow the bus numbers: lights_2 serves bus 2, but lights_3
            // serves bus 1. The object names carry the number stored under "Cars", so keep this
            // crossing when editing.
            lights->lights_2 = Ref<SceneObject>(s.findPath("Lights2"));
            lights->lights_3 = Ref<SceneObject>(s.findPath("Lights1"));
        });
    }
    PreferenceStore& store() { return app.engine().store(); }

    HeadlessApp app;
    BusController* controller = nullptr;
    CarChange* tuning = nullptr;
    Carcontrol* choice = nullptr;
    breaklights* lights = nullptr;
};

// An angle step is 0.5 and a speed step is 1: 20 + 3 * 0.5 gives 21.5, and 1 - 2 gives -1. The
// speed buttons change highSpeedSteerAngleAtSpeed, not maxSpeed, which must keep its default of
// 70. The labels are read only after a frame has run.
TEST_F(TuningFixture, StepsAreUnboundedAndTheLabelsShowGeneralNumbers) {
    controller->highSpeedSteerAngle = 20;
    controller->highSpeedSteerAngleAtSpeed = 1;
    for (int i = 0; i < 3; ++i) tuning->increasesteerangle();
    tuning->decreasemaxspeed();
    tuning->decreasemaxspeed();
    app.step();
    EXPECT_EQ(tuning->txt1->text, "21.5");
    EXPECT_EQ(tuning->txt2->text, "-1") << "the speed threshold may go below 0";
    tuning->increasemaxspeed();
    tuning->decreasesteerangle();
    app.step();
    EXPECT_EQ(tuning->txt1->text, "21");
    EXPECT_EQ(tuning->txt2->text, "0");
    EXPECT_FLOAT_EQ(controller->maxSpeed, 70) << "the top speed is not touched";
}

// Seven significant digits are kept and trailing zeros dropped. 1234567 still fits, while 12345678
// needs eight, so it is rounded and switches to an exponent.
TEST(CarChangeFormat, FloatsReadLikeTheGeneralFormat) {
    const std::pair<float, const char*> cases[] = {{35, "35"},           {12.5f, "12.5"},
                                                   {-0.5f, "-0.5"},      {0.1f, "0.1"},
                                                   {1234567, "1234567"}, {12345678, "1.234568e+07"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(CarChange::generalNumber(v), want) << v;
}

TEST_F(TuningFixture, ChangeSwapsTheTwoVehiclesAndDoesNothingWhenBothAreHidden) {
    tuning->change();
    EXPECT_FALSE(tuning->carA->activeSelf());
    EXPECT_TRUE(tuning->carB->activeSelf());
    tuning->change();
    EXPECT_TRUE(tuning->carA->activeSelf());
    EXPECT_FALSE(tuning->carB->activeSelf());
    // Now neither vehicle is shown, so change() has no current one to swap from and must not bring
    // either back.
    tuning->carA->setActive(false);
    tuning->change();
    EXPECT_FALSE(tuning->carA->activeSelf());
    EXPECT_FALSE(tuning->carB->activeSelf());
}

TEST_F(TuningFixture, TheStoredSchemeDrivesTheMarkersAndNoChoiceLeavesThemAlone) {
    // Both markers shown by the scene and no choice stored: the per-frame step changes nothing.
    app.step(3);
    EXPECT_TRUE(choice->steeringselect->activeSelf());
    EXPECT_TRUE(choice->arrowselect->activeSelf());
    EXPECT_FALSE(store().HasKey("control"));

    // The button methods store the scheme (2 for arrows, 1 for the wheel) and switch the markers
    // at once, with no frame in between.
    choice->arrowtrue();
    EXPECT_EQ(store().GetInt("control"), 2);
    EXPECT_FALSE(choice->steeringselect->activeSelf());
    EXPECT_TRUE(choice->arrowselect->activeSelf());

    choice->buttontrue();
    EXPECT_EQ(store().GetInt("control"), 1);
    EXPECT_TRUE(choice->steeringselect->activeSelf());
    EXPECT_FALSE(choice->arrowselect->activeSelf());

    // A choice stored elsewhere (the other scene, an earlier run) shows on the next frame.
    store().SetInt("control", 2);
    app.step();
    EXPECT_FALSE(choice->steeringselect->activeSelf());
    EXPECT_TRUE(choice->arrowselect->activeSelf());
}

// bbreak() picks the lights from the stored "Cars" number when it is called, so the store is set
// before each press.
TEST_F(TuningFixture, TheBrakePedalLightsTheSelectedBusOnly) {
    struct Case {
        int cars;
        const char* lit;
    } cases[] = {{0, "Lights0"}, {1, "Lights1"}, {2, "Lights2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cars);
        store().SetInt("Cars", c.cars);
        lights->bbreak();
        for (const char* name : {"Lights0", "Lights1", "Lights2"}) {
            bool on = app.engine().findPath(name)->activeSelf();
            EXPECT_EQ(on, std::string(c.lit) == name) << name;
        }
        // Releasing must darken every set, which also leaves the next case a dark start.
        lights->bbreak_off();
        for (const char* name : {"Lights0", "Lights1", "Lights2"})
            EXPECT_FALSE(app.engine().findPath(name)->activeSelf()) << name;
    }
    // No bus has a number outside 0..2 (the store reads a stored one as 0).
    EXPECT_EQ(breaklights::lightsOf(3, lights->lights, lights->lights_2, lights->lights_3), nullptr);
}

// The lights need both a held key and visible controls. Hiding the controls darkens them although
// "s" is still down, and showing them again relights them without a new key press, so the held
// state is looked at each frame rather than only the press.
TEST_F(TuningFixture, TheBrakeKeysWorkTheLightsLikeThePedalWhileTheControlsShow) {
    SceneObject* controls = app.engine().createObject("Controls");
    auto* keys = app.engine().findPath("Panel")->addComponent<BrakeKeys>();
    keys->lights = Ref<breaklights>(lights);
    keys->controls = Ref<SceneObject>(controls);
    store().SetInt("Cars", 1);
    SceneObject* lit = app.engine().findPath("Lights1");
    app.engine().input().keyDown("s");
    app.step();
    EXPECT_TRUE(lit->activeSelf());
    controls->setActive(false);  // paused: the controls are hidden
    app.step();
    EXPECT_FALSE(lit->activeSelf());
    controls->setActive(true);
    app.step();
    EXPECT_TRUE(lit->activeSelf()) << "still held";
    app.engine().input().keyUp("s");
    app.step();
    EXPECT_FALSE(lit->activeSelf());
    EXPECT_FALSE(app.engine().findPath("Lights0")->activeSelf());
}

}  // namespace
}  // namespace pv
