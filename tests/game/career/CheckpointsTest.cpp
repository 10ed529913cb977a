// The checkpoint gates: the shared count, the chain, the rearm past the last gate and on a
// restart of level 10, and the count kept when level 10 is left another way.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/career/checkpoints.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

class CheckpointsTest : public CareerTest {
  public:
    // Seven gates in a chain, the first shown, then the end marker.
    void gates() {
        extra = [this](Scene& s) {
            SceneObject* display = object(s, "GateCount", false);
            auto* label = display->addComponent<Text>();
            auto* sound = object(s, "Chime")->addComponent<AudioSource>();
            sound->playOnAwake = false;
            SceneObject* next = object(s, "EndMarker", false);
            for (int i = 7; i >= 1; --i) {
                SceneObject* gate = object(s, "Gate" + std::to_string(i), i == 1);
                auto* g = gate->addComponent<checkpoints>();
                g->nextopen = next;
                g->checkpoint_text = display;
                g->text = label;
                g->source = sound;
                next = gate;
            }
        };
    }
    void pass(int gate, const std::string& tag = "Player") {
        auto* g = find("Gate" + std::to_string(gate))->getComponent<checkpoints>();
        g->onTriggerEnter(tag == "Player" ? busCollider() : collider("Car", tag));
        app.step();
    }
    std::string label() { return find("GateCount")->getComponent<Text>()->text; }
};

TEST_F(CheckpointsTest, SixGatesCountDownToZeroAndTheSeventhRearms) {
    gates();
    load(10);
    app.step();
    EXPECT_TRUE(shown("GateCount"));
    EXPECT_EQ(label(), "6");
    const char* after[] = {"5", "4", "3", "2", "1", "0"};
    for (int gate = 1; gate <= 6; ++gate) {
        pass(gate);
        EXPECT_FALSE(shown("Gate" + std::to_string(gate)));
        EXPECT_TRUE(shown("Gate" + std::to_string(gate + 1)));
        EXPECT_EQ(label(), after[gate - 1]);
        EXPECT_TRUE(app.log().contains(after[gate - 1]));
    }
    pass(7);
    EXPECT_FALSE(shown("GateCount"));
    EXPECT_TRUE(shown("EndMarker"));
    EXPECT_EQ(checkpoints::no, 6);
}

TEST_F(CheckpointsTest, OnlyTheBusCountsAtAGate) {
    gates();
    load(10);
    pass(1, "Vehicle");
    EXPECT_TRUE(shown("Gate1"));
    EXPECT_EQ(checkpoints::no, 6);
}

// The count belongs to the attempt: however level 10 was left, the next attempt starts at 6.
TEST_F(CheckpointsTest, EveryAttemptAtLevelTenStartsFromTheFirstGate) {
    gates();
    load(10);
    for (int gate = 1; gate <= 3; ++gate) pass(gate);
    EXPECT_EQ(checkpoints::no, 3);
    gm->Restart();
    app.step(2);
    EXPECT_EQ(label(), "6");

    for (int gate = 1; gate <= 3; ++gate) pass(gate);
    gm->home();
    app.step();
    load(10);
    app.step();
    EXPECT_EQ(label(), "6") << "left by the menu, the count starts again";
}

}  // namespace
}  // namespace pv::test
