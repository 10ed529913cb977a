// Hold buttons and pointer handlers: press and release per finger, and release when hidden.
#include <map>

#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

// A steering-wheel-like handler that logs what each finger does.
class FingerLog : public Component, public PointerHandler {
  public:
    std::vector<std::string> events;
    // Joins the event and the finger id, as in "down1", so one list shows how the fingers' events
    // interleave.
    void note(const char* what, const PointerData& p) {
        events.push_back(std::string(what) + std::to_string(p.id));
    }
    void onPointerDown(const PointerData& p) override { note("down", p); }
    void onPointerUp(const PointerData& p) override { note("up", p); }
    void onPointerDrag(const PointerData& p) override {
        note("drag", p);
        // Keeps only the newest drag of each finger; an earlier delta is overwritten, not added
        // to.
        lastDelta[p.id] = p.delta;
    }
    std::map<int, Vector2> lastDelta;
};
// The empty body registers no operations, unlike UiProbe's; the tests read this handler through
// its C++ pointer.
PV_COMPONENT(FingerLog) {}

class UiHold : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        app.loadBuilt("Hold", [&](Scene& s) {
            probe = s.createObject("Probe");
            probe->addComponent<UiProbe>();
            SceneObject* c = makeCanvas(s, "Controls");
            horn = makeHold(s, c, "Horn", -300);
            brake = makeHold(s, c, "Brake", 300);
            SceneObject* w = makeImage(s, c, "Wheel", {0.5f, 0.5f}, {0, -200}, {200, 200});
            wheel = w->addComponent<FingerLog>();
        });
    }
    // The horizontal offset also labels the button in the log: a press logs Level(x), a release
    // Level(-x). The horn at -300 logs -300 then 300, the brake the reverse, so Level(300) alone
    // may be either and the order has to tell them apart.
    HoldButton* makeHold(Scene& s, SceneObject* c, const std::string& name, float x) {
        SceneObject* o = makeImage(s, c, name, {0.5f, 0.5f}, {x, 0}, {120, 120});
        auto* h = o->addComponent<HoldButton>();
        h->onPress.push_back(probeCall(probe, "Level", OpArg::ofInt(int(x))));
        h->onRelease.push_back(probeCall(probe, "Level", OpArg::ofInt(-int(x))));
        return h;
    }
    Vector2 at(Component* c) { return centreOf(&c->gameObject()); }
    SceneObject* probe = nullptr;
    HoldButton *horn = nullptr, *brake = nullptr;
    FingerLog* wheel = nullptr;
};

TEST_F(UiHold, PressAndReleaseEachFireOnceWhereverTheFingerLifts) {
    down(at(horn));
    // Several frames pass with the finger down, yet the log below holds one press: holding does
    // not repeat it.
    app.step(3);
    EXPECT_TRUE(horn->isHeld());
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(-300)"});
    move({10, 10});  // slides off: still held until it lifts
    app.step();
    EXPECT_TRUE(horn->isHeld());
    up({10, 10});
    app.step();
    EXPECT_FALSE(horn->isHeld());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level(-300)", "Level(300)"}));
}

TEST_F(UiHold, HidingAHeldButtonReleasesItOnce) {
    down(at(horn));
    app.step();
    // The release runs inside setActive, as the checks follow without a step. The later lift and
    // the reactivation must then add no second release and not resume the hold.
    horn->gameObject().setActive(false);
    EXPECT_FALSE(horn->isHeld());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level(-300)", "Level(300)"}));
    up({0, 0});
    app.step();
    horn->gameObject().setActive(true);
    app.step();
    EXPECT_FALSE(horn->isHeld());
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(UiHold, ANonInteractableHoldButtonDoesNothing) {
    horn->interactable = false;
    down(at(horn));
    app.step();
    // The lift matters too: a press that was refused must not log a release.
    up(at(horn));
    app.step();
    EXPECT_FALSE(horn->isHeld());
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiHold, TwoFingersHoldTwoButtonsAndOneButtonWithTwoFingersReleasesAtTheLast) {
    down(at(horn), 1);
    down(at(brake), 2);
    app.step();
    EXPECT_TRUE(horn->isHeld());
    EXPECT_TRUE(brake->isHeld());
    up(at(brake), 2);
    app.step();
    EXPECT_TRUE(horn->isHeld());
    EXPECT_FALSE(brake->isHeld());
    down(at(horn), 3);  // a second finger on the horn
    up(at(horn), 1);
    app.step();
    EXPECT_TRUE(horn->isHeld());
    up(at(horn), 3);
    app.step();
    EXPECT_FALSE(horn->isHeld());
    // In order: horn down, brake down, brake up, horn up. Finger 3 landing on the held horn and
    // finger 1 leaving it log nothing, because the horn stays held until its last finger lifts.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level(-300)", "Level(300)", "Level(-300)", "Level(300)"}));
}

TEST_F(UiHold, APointerHandlerFollowsEachFingerOnItsOwn) {
    Vector2 w = at(wheel);
    down(w, 1);
    down({w.x + 50, w.y}, 2);
    app.step();
    move({w.x + 10, w.y}, 1);
    move({w.x + 30, w.y + 5}, 2);
    up({w.x + 30, w.y + 5}, 2);
    app.step();
    move({w.x + 40, w.y}, 1);
    up({w.x + 40, w.y}, 1);
    app.step();
    // Events keep the order of the input across fingers. Lifting a finger where its last move
    // ended adds no extra drag.
    EXPECT_EQ(wheel->events,
              (std::vector<std::string>{"down1", "down2", "drag1", "drag2", "up2", "drag1", "up1"}));
    // A delta runs from the finger's previous position, not from its press: finger 1 went from +10
    // to +40, giving 30. Finger 2 started at +50 and moved to +30 and 5 down, giving (-20, 5).
    EXPECT_EQ(wheel->lastDelta[1], Vector2(30, 0));
    EXPECT_EQ(wheel->lastDelta[2], Vector2(-20, 5));
    // A finger held on the wheel counts as on the UI; others do not.
    down(w, 4);
    // Near the window's left edge, well away from the two buttons and the wheel.
    down({5, 700}, 5);
    app.step();
    EXPECT_TRUE(ui().pointerOnUi(4));
    EXPECT_FALSE(ui().pointerOnUi(5));
}

}  // namespace
