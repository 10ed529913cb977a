// The on-screen driving controls: scheme from "control", the steering wheel, pedals with several
// fingers, keyboard and gamepad, and what reaches the bus's controller.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "packages/vehicle/BusControls.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/SteeringWheel.h"
#include "tests/engine/ui/UiTestKit.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

// Builds the controls canvas by hand and checks how touches, keys, gamepad axes and the stored
// scheme turn into steer, throttle, brake and handbrake. A test calls build first, then posts
// input events and steps the app so that they are taken in. Reading controls->busInput() shows
// what the controls worked out, controller->busInput() what arrived at the bus. Each build loads a
// new scene and overwrites the object pointers, so a pointer copied before it must not be used
// after it.
class BusControlsTest : public ::testing::Test {
  protected:
    // A kinematic bus tagged "Player" and the controls canvas: the wheel bottom-left, arrows beside
    // it, pedals bottom-right.
    void build(std::optional<int> storedControl = std::nullopt) {
        // Without a value the key is left untouched, which is how the missing-key case is reached.
        if (storedControl) app.engine().store().SetInt("control", *storedControl);
        app.loadBuilt("Drive", [this](Scene& s) {
            SceneObject* bus = s.createObject("Bus");
            bus->tag = "Player";
            bus->addComponent<RigidBody>()->kinematic = true;
            bus->addComponent<BusController>();
            SceneObject* canvas = makeCanvas(s, "Controls");
            // Added before its widgets exist; the references are filled in further down, still
            // inside this callback and ahead of the first step.
            controls = canvas->addComponent<BusControls>();
            wheelGroup = s.createObject("WheelGroup", canvas);
            arrowGroup = s.createObject("ArrowGroup", canvas);
            wheelObj = makeImage(s, wheelGroup, "Wheel", {0, 0}, {200, 200}, {240, 240});
            wheel = wheelObj->addComponent<SteeringWheel>();
            left = makeImage(s, arrowGroup, "Left", {0, 0}, {100, 120}, {120, 120});
            right = makeImage(s, arrowGroup, "Right", {0, 0}, {260, 120}, {120, 120});
            gas = makeImage(s, canvas, "Accelerator", {1, 0}, {-120, 150}, {120, 200});
            brake = makeImage(s, canvas, "Brake", {1, 0}, {-280, 120}, {140, 140});
            // Has to come before the getComponent calls below, which would otherwise find no
            // button to refer to.
            for (SceneObject* o : {left, right, gas, brake}) o->addComponent<HoldButton>();
            controls->wheelGroup = Ref<SceneObject>(wheelGroup);
            controls->arrowGroup = Ref<SceneObject>(arrowGroup);
            controls->steeringWheel = Ref<SteeringWheel>(wheel);
            controls->leftButton = Ref<HoldButton>(left->getComponent<HoldButton>());
            controls->rightButton = Ref<HoldButton>(right->getComponent<HoldButton>());
            controls->accelerator = Ref<HoldButton>(gas->getComponent<HoldButton>());
            controls->brakePedal = Ref<HoldButton>(brake->getComponent<HoldButton>());
            controller = bus->getComponent<BusController>();
        });
        app.step();
    }
    Input& in() { return app.engine().input(); }
    // A widget without a screen point gives (-1, -1), a place outside the screen.
    Vector2 at(SceneObject* o) { return UiSystem::of(app.engine())->screenPointOf(*o).value_or(Vector2{-1, -1}); }
    void pointer(PointerEvent::Type t, int id, Vector2 p) { in().pointer({t, id, p}); }
    // Drags pointer `id`, already down on the wheel, round its centre by `degrees` (clockwise on
    // screen when positive) in 30-degree moves, one frame each, at `radius` pixels.
    void turn(int id, float fromDegrees, float degrees, float radius = 100) {
        Vector2 c = at(wheelObj);
        // Small moves keep the direction of turning clear: a single jump of 420 degrees would look
        // like one of 60. 120 degrees makes 4 moves; below 15 degrees n is 0 and nothing moves.
        int n = int(std::fabs(degrees) / 30 + 0.5f);
        for (int i = 1; i <= n; ++i) {
            // Worked out from the start angle each time, so rounding does not build up. The caller
            // passes the angle where the finger last stood.
            float a = (fromDegrees + degrees * i / n) * Mathf::Deg2Rad;
            pointer(PointerEvent::Type::Move, id, c + Vector2{std::cos(a), std::sin(a)} * radius);
            // One step per move, so the wheel follows every point on the way and not just the
            // last.
            app.step();
        }
    }
    // Angle 0 is the right-hand side and -90 the top, as screen y grows downwards.
    void grabWheel(int id, float atDegrees, float radius = 100) {
        float a = atDegrees * Mathf::Deg2Rad;
        pointer(PointerEvent::Type::Down, id, at(wheelObj) + Vector2{std::cos(a), std::sin(a)} * radius);
        app.step();
    }

    HeadlessApp app;
    BusControls* controls = nullptr;
    BusController* controller = nullptr;
    SteeringWheel* wheel = nullptr;
    SceneObject *wheelGroup = nullptr, *arrowGroup = nullptr, *wheelObj = nullptr;
    SceneObject *left = nullptr, *right = nullptr, *gas = nullptr, *brake = nullptr;
};

TEST_F(BusControlsTest, StoredControlPicksTheScheme) {
    struct Case {
        std::optional<int> stored;  // missing first: a key once written cannot be removed
        bool wheelShown;
    };
    // Only 2 selects the arrows; a missing key, 0, and values outside the range fall back to the
    // wheel.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, true}, {2, false}, {7, true}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        build(c.stored);  // a fresh scene each time
        EXPECT_EQ(controls->scheme(), c.wheelShown ? ControlScheme::SteeringWheel : ControlScheme::Arrows);
        EXPECT_EQ(wheelGroup->activeSelf(), c.wheelShown);
        EXPECT_EQ(arrowGroup->activeSelf(), !c.wheelShown);
    }
}

TEST_F(BusControlsTest, AChoiceStoredDuringTheSceneShowsAtOnce) {
    build(1);
    app.engine().store().SetInt("control", 2);
    // No reload here: one step is enough for the controls to pick up the changed choice.
    app.step();
    EXPECT_FALSE(wheelGroup->activeSelf());
    EXPECT_TRUE(arrowGroup->activeSelf());
    app.engine().store().SetInt("control", 1);
    app.step();
    EXPECT_TRUE(wheelGroup->activeSelf());
}

TEST_F(BusControlsTest, WheelTurnsWithTheFingerClampsAtFourHundredFiftyAndSpringsBack) {
    build();
    grabWheel(1, -90);     // top of the wheel
    turn(1, -90, 120);     // clockwise on screen: steer right
    EXPECT_NEAR(wheel->angle(), 120, 0.5f);
    EXPECT_NEAR(controller->busInput().steer, 120.0f / 450, 2e-3f);
    // Starts at 30 because the last turn ended at -90 + 120.
    turn(1, 30, 420);      // 540 in all: held at the lock
    EXPECT_FLOAT_EQ(wheel->angle(), 450);
    EXPECT_FLOAT_EQ(controls->busInput().steer, 1);
    turn(1, 450, -60);     // turning back acts at once from the lock
    // The 90 degrees turned beyond the lock are not remembered: 450 - 60 is 390, whereas counting
    // from 540 would still leave the wheel at the lock.
    EXPECT_NEAR(wheel->angle(), 390, 0.5f);
    pointer(PointerEvent::Type::Up, 1, at(wheelObj));
    app.step();
    EXPECT_FALSE(wheel->isHeld());
    // One frame at 720 degrees a second takes off about 12 degrees.
    EXPECT_LT(wheel->angle(), 390);
    app.run(1.0);  // 720 degrees a second: home well within a second
    EXPECT_FLOAT_EQ(wheel->angle(), 0);
    EXPECT_FLOAT_EQ(controller->busInput().steer, 0);
    // Anticlockwise: left, and the lock holds that way too.
    grabWheel(2, -90);
    turn(2, -90, -600);
    EXPECT_FLOAT_EQ(wheel->angle(), -450);
    EXPECT_FLOAT_EQ(controls->busInput().steer, -1);
}

TEST_F(BusControlsTest, AFingerCrossingTheWheelsCentreDoesNotFlipIt) {
    build();
    grabWheel(1, 0, 100);
    Vector2 c = at(wheelObj);
    // This close to the centre a tiny movement is a large change of angle, so the wheel must not
    // follow it.
    pointer(PointerEvent::Type::Move, 1, c + Vector2{3, 0});  // into the dead zone
    app.step();
    pointer(PointerEvent::Type::Move, 1, c + Vector2{-100, 0});  // out the other side
    app.step();
    // The finger left on the side opposite to where it entered; that half turn counts as nothing.
    EXPECT_FLOAT_EQ(wheel->angle(), 0);
}

TEST_F(BusControlsTest, SeveralFingersWorkWheelAndPedalsAtOnce) {
    build();
    grabWheel(1, -90);
    pointer(PointerEvent::Type::Down, 2, at(gas));
    app.step();
    turn(1, -90, 90);
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 1);
    EXPECT_NEAR(controller->busInput().steer, 0.2f, 2e-3f);
    // A second finger on the wheel does not take it over.
    grabWheel(3, 90);
    turn(3, 90, 90);
    // Finger 1 still owns the wheel; had finger 3 been followed too, its quarter turn would have
    // made this 180.
    EXPECT_NEAR(wheel->angle(), 90, 0.5f);
    pointer(PointerEvent::Type::Down, 4, at(brake));
    app.step();
    EXPECT_FLOAT_EQ(controller->busInput().brake, 1);
    // Both pedals are passed on as pressed; the controls do not let one cancel the other.
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 1);
    pointer(PointerEvent::Type::Up, 2, at(gas));
    app.step();
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 0);
    EXPECT_FLOAT_EQ(controller->busInput().brake, 1);
    EXPECT_TRUE(wheel->isHeld());
}

TEST_F(BusControlsTest, KeyboardAndGamepadDriveTheSameInputs) {
    build();
    struct Key {
        const char* key;
        float throttle, brake, steer;
        bool handbrake;
    };
    // Held for one second: steering keys reach full lock (2.5 a second).
    const Key keys[] = {{"up", 1, 0, 0, false},   {"w", 1, 0, 0, false},    {"down", 0, 1, 0, false},
                        {"s", 0, 1, 0, false},    {"left", 0, 0, -1, false}, {"a", 0, 0, -1, false},
                        {"right", 0, 0, 1, false}, {"d", 0, 0, 1, false},   {"space", 0, 0, 0, true}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        in().keyDown(k.key);
        app.run(1.0);
        EXPECT_FLOAT_EQ(controller->busInput().throttle, k.throttle);
        EXPECT_FLOAT_EQ(controller->busInput().brake, k.brake);
        EXPECT_FLOAT_EQ(controller->busInput().steer, k.steer);
        EXPECT_EQ(controller->busInput().handbrake, k.handbrake);
        in().keyUp(k.key);
        // Gives the steering time to ease back to zero, so that one key's lock does not run into
        // the next key's check.
        app.run(1.0);
        EXPECT_FLOAT_EQ(controller->busInput().steer, 0);
        EXPECT_FLOAT_EQ(controller->busInput().throttle, 0);
    }
    // A steering key eases in rather than jumping to the lock.
    in().keyDown("right");
    app.step(6);
    // Six frames at 60 a second give 0.25.
    EXPECT_NEAR(controls->busInput().steer, 2.5f * 6 / 60, 1e-3f);
    in().keyUp("right");
    app.run(1.0);
    in().setAxis("steer", -0.4f);
    in().setAxis("throttle", 0.3f);
    in().setAxis("brake", 0.8f);
    // A single step is enough because axes are not eased: at the key rate one frame would bring
    // only about 0.04.
    app.step();
    EXPECT_FLOAT_EQ(controller->busInput().steer, -0.4f);
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 0.3f);
    EXPECT_FLOAT_EQ(controller->busInput().brake, 0.8f);
}

TEST_F(BusControlsTest, ArrowButtonsSteerAndEaseThroughTheMiddle) {
    build(2);
    pointer(PointerEvent::Type::Down, 1, at(right));
    app.run(1.0);
    EXPECT_FLOAT_EQ(controller->busInput().steer, 1);
    pointer(PointerEvent::Type::Up, 1, at(right));
    // Released and pressed before the same step, so the controls go straight from right to left
    // with no idle frame between.
    pointer(PointerEvent::Type::Down, 2, at(left));
    app.step(6);  // through the middle at the centring rate, 4 a second
    // 1 - 0.4 is 0.6; at the slower 2.5 a second used for steering out it would still be 0.75.
    EXPECT_NEAR(controls->busInput().steer, 1 - 4.0f * 6 / 60, 1e-3f);
    pointer(PointerEvent::Type::Up, 2, at(left));
    app.run(1.0);
    EXPECT_FLOAT_EQ(controls->busInput().steer, 0);
}

TEST_F(BusControlsTest, HiddenControlsLetGoOfTheBus) {
    build();
    pointer(PointerEvent::Type::Down, 1, at(gas));
    in().keyDown("left");
    app.run(0.5);
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 1);
    // The finger and the key are both still down, so the zeros that follow can only come from
    // hiding the controls.
    controls->gameObject().setActive(false);
    app.step();
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 0);
    EXPECT_FLOAT_EQ(controller->busInput().steer, 0);
    // Checks that the pedal still being held does not bring the throttle back later.
    app.run(0.5);
    EXPECT_FLOAT_EQ(controller->busInput().throttle, 0);
}

}  // namespace
