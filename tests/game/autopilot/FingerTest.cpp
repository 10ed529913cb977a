// The autopilot's taps go through the UI's own routing, and it finds the widget a player would
// press for an operation.
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "game/autopilot/Finger.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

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
            if (covered) makeImage(s, canvas, "Notice", {0.5f, 0.5f}, {200, 0}, {400, 300});
        });
        finger = std::make_unique<Finger>(app.engine(), [this](const AutopilotInput& e) {
            sent.push_back(e);
            e.applyTo(app.engine().input());
        });
    }
    // One frame as the autopilot sees it: inputs given now arrive with the next frame.
    void frame() {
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
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(finger->tap(*one, why)) << "the other button is clear";
}

TEST_F(AutopilotFinger, AHoldLastsUntilLetGoAndReleaseAllLetsGoOfEverything) {
    build();
    std::string why;
    ASSERT_EQ(finger->holdCalling("Press"), hold->getComponent<HoldButton>());
    ASSERT_TRUE(finger->hold(*hold, true, why)) << why;
    ASSERT_TRUE(finger->hold(*hold, true, why));  // already held: nothing more
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(hold->getComponent<HoldButton>()->isHeld());
    EXPECT_EQ(calls(), std::vector<std::string>{"Press"});
    finger->releaseAll();
    frame();
    EXPECT_FALSE(hold->getComponent<HoldButton>()->isHeld());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Press", "Release"}));
}

}  // namespace
