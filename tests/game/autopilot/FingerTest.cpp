// The autopilot's taps go through the UI's own routing, and it finds the widget a player would
// press for an operation.
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "game/autopilot/Finger.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

// Runs a Finger against a small canvas and checks both the inputs it sends and the operations that
// reach the widgets. The finger hands its inputs to a callback, which records them in sent and
// applies them to the engine; the next app step routes them through the UI, and the UiProbe
// bindings record what was called. tap and hold only start the gesture, so a test must run frames
// before it looks for calls. Lookups by operation go by the same bindings.
class AutopilotFinger : public UiTest {
  protected:
    void build(bool covered = false) {
        app.loadBuilt("Fingers", [&, covered](Scene& s) {
            probe = s.createObject("Probe");
            probe->addComponent<UiProbe>();
            SceneObject* canvas = makeCanvas(s, "Canvas");
            one = makeImage(s, canvas, "One", {0.5f, 0.5f}, {-200, 0}, {160, 80});
            one->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(1)));
            two = makeImage(s, canvas, "Two", {0.5f, 0.5f}, {200, 0}, {160, 80});
            two->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(2)));
            hold = makeImage(s, canvas, "Hold", {0.5f, 0.5f}, {0, -200}, {160, 80});
            auto* h = hold->addComponent<HoldButton>();
            h->onPress.push_back(probeCall(probe, "Press"));
            h->onRelease.push_back(probeCall(probe, "Release"));
            // The notice is 400 wide around x = 200, so it spans 0 to 400 and hides Two (120 to
            // 280), while One ends at -120 and stays clear. It is made last so that it lies on
            // top.
            if (covered) makeImage(s, canvas, "Notice", {0.5f, 0.5f}, {200, 0}, {400, 300});
        });
        finger = std::make_unique<Finger>(app.engine(), [this](const AutopilotInput& e) {
            sent.push_back(e);
            e.applyTo(app.engine().input());
        });
    }
    // One frame as the autopilot sees it: inputs given now arrive with the next frame.
    void frame() {
        // The step delivers what the finger sent earlier, and update then sends what comes next. A
        // tap therefore takes two frames: press in the first, release in the second.
        app.step();
        finger->update();
    }
    SceneObject *probe = nullptr, *one = nullptr, *two = nullptr, *hold = nullptr;
    std::unique_ptr<Finger> finger;
    std::vector<AutopilotInput> sent;
};

TEST_F(AutopilotFinger, FindsTheButtonByOperationAndArgumentAndTapsItLikeAFinger) {
    build();
    EXPECT_EQ(finger->buttonCalling("Level", 2), two->getComponent<Button>());
    EXPECT_EQ(finger->buttonCalling("Level", 1), one->getComponent<Button>());
    // Both the operation and its argument must match; no button here calls Level with 3.
    EXPECT_EQ(finger->buttonCalling("Level", 3), nullptr);
    EXPECT_EQ(finger->buttonsCalling("Level").size(), 2u);
    two->getComponent<Button>()->interactable = false;
    EXPECT_EQ(finger->buttonCalling("Level", 2), nullptr) << "a locked button is not one to press";
    two->getComponent<Button>()->interactable = true;

    std::string why;
    ASSERT_TRUE(finger->tap(*two, why)) << why;
    EXPECT_TRUE(finger->busy());
    frame();  // the press arrives
    EXPECT_TRUE(calls().empty());
    frame();  // the release arrives: a click
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(2)"});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, AutopilotInput::Kind::Pointer);
    EXPECT_EQ(sent[0].pointer.position, centreOf(two));
}

TEST_F(AutopilotFinger, ACoveredButtonIsNotTappedAndTheCoverIsNamed) {
    build(true);
    std::string why;
    EXPECT_FALSE(finger->tap(*two, why));
    EXPECT_NE(why.find("Canvas/Notice"), std::string::npos) << why;
    // The check comes before the press, so a refused tap leaves no input behind.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(finger->tap(*one, why)) << "the other button is clear";
}

// Whatever pops up over the button it wants (the daily gift, a notice, the quit panel), the
// autopilot taps the popup's plain way out, never a button that does something else.
TEST_F(AutopilotFinger, APopupOverTheButtonIsClosedByItsOwnWayOut) {
    struct Way {
        const char* name;
        bool hides;      // its click hides the popup
        int otherLevel;  // and also calls Level(n) (0: nothing else)
    };
    struct Case {
        const char* what;
        std::vector<Way> ways;
        bool popupIsTheButton;  // a notice that is itself the button dismissing it
        const char* tapped;     // the way out taken; nullptr: none
    } cases[] = {
        {"daily gift", {{"Claim", false, 9}, {"Close", true, 0}}, false, "Close"},
        {"quit panel", {{"Yes", false, 7}, {"No", true, 0}}, false, "No"},
        {"not enough cash", {{"Video", true, 5}, {"Ok", true, 0}}, false, "Ok"},
        {"no internet notice", {}, true, "Notice"},
        {"a cover with no way out", {}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp fresh;
        // The old app lives on in fresh until the case ends, and the finger is made anew below
        // because it is tied to one app's engine.
        std::swap(app, fresh);
        // The call list is static and would otherwise carry the last case's calls into the count
        // below.
        UiProbe::calls.clear();
        sent.clear();
        SceneObject* notice = nullptr;
        finger = std::make_unique<Finger>(app.engine(), [this](const AutopilotInput& e) {
            sent.push_back(e);
            e.applyTo(app.engine().input());
        });
        app.loadBuilt("Popup", [&](Scene& s) {
            s.createObject("Probe")->addComponent<UiProbe>();
            SceneObject* canvas = makeCanvas(s, "Canvas");
            two = makeImage(s, canvas, "Two", {0.5f, 0.5f}, {200, 0}, {160, 80});
            two->addComponent<Button>()->onClick.push_back(probeCall(s.find("Probe"), "Level", OpArg::ofInt(2)));
            SceneObject* notices = makeCanvas(s, "NoticeCanvas", 40);
            notice = makeImage(s, notices, "Notice", {0.5f, 0.5f}, {0, 0}, {900, 500});
            if (c.popupIsTheButton) notice->addComponent<Button>()->onClick.push_back(probeCall(s.find("Probe"), "Press"));
            float x = -300;
            for (const Way& w : c.ways) {
                // x is raised before use, so the first way out sits at -100 and the second at 100;
                // at 120 wide they do not overlap.
                auto* b = makeImage(s, notice, w.name, {0.5f, 0.5f}, {x += 200, -180}, {120, 60})->addComponent<Button>();
                // A button with both bindings, such as Video, calls Level(5) and also hides the
                // notice, so hiding alone must not make it the chosen way out.
                if (w.otherLevel) b->onClick.push_back(probeCall(s.find("Probe"), "Level", OpArg::ofInt(w.otherLevel)));
                if (w.hides) {
                    Binding hide;
                    hide.target = Ref<SceneObject>(notice);
                    hide.component = "SceneObject";
                    hide.op = "SetActive";
                    hide.arg = OpArg::ofBool(false);
                    hide.hasArg = true;
                    b->onClick.push_back(hide);
                }
            }
        });
        std::string why;
        ASSERT_FALSE(finger->tap(*two, why));
        const bool closed = finger->closePopupOver(*two, why);
        if (!c.tapped) {
            EXPECT_FALSE(closed);
            EXPECT_NE(why.find("no way out"), std::string::npos) << why;
            continue;
        }
        ASSERT_TRUE(closed) << why;
        // The slash and colon pin the name to the last part of the path, so a mention of
        // NoticeCanvas does not pass for Notice.
        EXPECT_NE(why.find(std::string("/") + c.tapped + ":"), std::string::npos) << why;
        frame();
        frame();
        // Close, No and Ok only hide the notice, which the probe does not record, so their list is
        // empty here.
        for (const std::string& call : calls()) EXPECT_EQ(call.find("Level"), std::string::npos) << call;
        if (c.popupIsTheButton) {
            EXPECT_EQ(calls().size(), 1u) << "the notice's own click";
            notice->setActive(false);  // as its handler would
        }
        EXPECT_FALSE(notice->activeInHierarchy());
        EXPECT_TRUE(finger->tap(*two, why)) << "the way is clear again: " << why;
    }
}

TEST_F(AutopilotFinger, AHoldLastsUntilLetGoAndReleaseAllLetsGoOfEverything) {
    build();
    std::string why;
    ASSERT_EQ(finger->holdCalling("Press"), hold->getComponent<HoldButton>());
    ASSERT_TRUE(finger->hold(*hold, true, why)) << why;
    ASSERT_TRUE(finger->hold(*hold, true, why));  // already held: nothing more
    // A tap would let go by the second frame; a hold must last through all five with a single
    // Press.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(hold->getComponent<HoldButton>()->isHeld());
    EXPECT_EQ(calls(), std::vector<std::string>{"Press"});
    finger->releaseAll();
    // The release is an input like the others and reaches the button with the next frame.
    frame();
    EXPECT_FALSE(hold->getComponent<HoldButton>()->isHeld());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Press", "Release"}));
}

}  // namespace
