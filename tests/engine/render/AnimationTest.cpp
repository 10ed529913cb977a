/*
 * Drives keyframe clips through a small object tree in a headless app and checks poses, events and
 * play state. A clip built from JSON moves a platform from height 0 to 4 in one second and
 * switches a lamp on at half time; the tests advance the app frame by frame, 60 to the second, and
 * compare the height with the time passed. A probe component on the root records the events a clip
 * fires. Two further tests read clips from JSON without an app.
 */
#include <gtest/gtest.h>

#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// Receives animation events.
class AnimEventProbe : public Component {
  public:
    // The frame number makes the entry vary from run to run, so tests compare only the part up to
    // "@".
    void liftup() { calls.push_back("liftup@" + std::to_string(time().frameCount)); }
    void SetLevel(int n) { calls.push_back("level " + std::to_string(n)); }
    void HideSelf() { gameObject().setActive(false); }
    std::vector<std::string> calls;
};
// The names registered here are the ones a clip's "function" entry uses to reach the probe.
PV_COMPONENT(AnimEventProbe) {
    t.op("liftup", &AnimEventProbe::liftup)
        .op("SetLevel", &AnimEventProbe::SetLevel)
        .op("HideSelf", &AnimEventProbe::HideSelf);
}

// Curve paths start below the object that plays the clip, so they need the Platform and Lamp names
// that the fixture creates.
AnimationClipPtr clip(const std::string& wrap, nlohmann::json events = nlohmann::json::array()) {
    return AnimationClip::fromJson({
        {"name", "Lift"},
        {"length", 1.0},
        {"wrap", wrap},
        {"curves",
         {{{"path", "Platform"}, {"property", "position"}, {"keys", {{0, {0, 0, 0}}, {1, {0, 4, 0}}}}},
          {{"path", "Platform/Lamp"}, {"property", "active"}, {"keys", {{0, false}, {0.5, true}}}}}},
        {"events", events},
    });
}

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.step();
        root = app.engine().createObject("Lift");
        platform = app.engine().createObject("Platform", root);
        lamp = app.engine().createObject("Lamp", platform);
        probe = root->addComponent<AnimEventProbe>();
    }
    // A component starts its clip when it becomes enabled, so the root is hidden until the clip is
    // set. Showing it again starts playback.
    Animation* animate(AnimationClipPtr c) {
        root->setActive(false);
        auto* a = root->addComponent<Animation>();
        a->clip = std::move(c);
        root->setActive(true);
        return a;
    }
    float height() const { return platform->transform().localPosition().y; }
    HeadlessApp app;
    SceneObject* root = nullptr;
    SceneObject* platform = nullptr;
    SceneObject* lamp = nullptr;
    AnimEventProbe* probe = nullptr;
};

TEST_F(AnimationTest, PlaysKeyframesOnChildrenAndFiresEventsByName) {
    // The events are listed out of time order on purpose: the one at 0.25 must still fire first.
    Animation* a = animate(clip("Once", {{{"time", 1.0}, {"function", "liftup"}},
                                         {{"time", 0.25}, {"function", "SetLevel"}, {"arg", 3}}}));
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(a->isPlaying("Lift"));
    EXPECT_FALSE(lamp->activeSelf()) << "the first key applies at once";
    app.step(32);
    // 32 frames are 0.533 s, giving a height of 2.133. That is past the lamp's key at 0.5 and the
    // event at 0.25, but short of the one at 1.0.
    EXPECT_NEAR(height(), 4.0f * 32 / 60, 1e-3f);
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(probe->calls, std::vector<std::string>{"level 3"});
    app.step(30);
    EXPECT_NEAR(height(), 4.0f, 1e-3f);
    EXPECT_FALSE(a->isPlaying());
    // 62 frames pass the end at 1.0 s, and an event placed exactly on the end still fires.
    ASSERT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(probe->calls[1].rfind("liftup@", 0), 0u);
    app.step(30);
    EXPECT_EQ(probe->calls.size(), 2u) << "a finished clip fires nothing more";
    EXPECT_NEAR(height(), 4.0f, 1e-3f) << "and keeps its last pose";
}

TEST_F(AnimationTest, LoopWrapsAndFiresEachLap) {
    Animation* a = animate(clip("Loop", {{{"time", 0.5}, {"function", "liftup"}}}));
    app.step(95);  // a lap and a half and a bit
    EXPECT_TRUE(a->isPlaying());
    // 95 frames are 1.583 s, which wraps to 35/60 of a lap. The event at 0.5 has been passed
    // twice, at 0.5 s and 1.5 s.
    EXPECT_NEAR(height(), 4.0f * 35 / 60, 1e-3f);
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(AnimationTest, StopsWhenHiddenOrDisabledAndRestartsWhenEnabled) {
    Animation* a = animate(clip("Once"));
    app.step(15);
    float h = height();
    root->setActive(false);
    EXPECT_FALSE(a->isPlaying());
    app.step(30);
    EXPECT_FLOAT_EQ(height(), h);
    // Enabling it again (as a trigger does for a lift) plays the default clip from its start.
    root->setActive(true);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(height(), 0.0f, 1e-4f);
    a->setEnabled(false);
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(AnimationTest, EventThatHidesItsObjectEndsThePass) {
    animate(
        clip("Loop", {{{"time", 0.2}, {"function", "HideSelf"}}, {{"time", 0.3}, {"function", "liftup"}}}));
    // The first event is due at frame 12 and the second at frame 18, so liftup would be recorded
    // if playback went on after the hide.
    app.step(60);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(AnimationTest, AnimatorPlaysWhileEnabledAtItsSpeed) {
    root->setActive(false);
    auto* an = root->addComponent<Animator>();
    an->clip = clip("ClampForever");
    an->speed = 2;
    an->setEnabled(false);
    root->setActive(true);
    app.step(10);
    EXPECT_FLOAT_EQ(height(), 0.0f) << "nothing moves until it is enabled";
    an->setEnabled(true);
    app.step(15);  // a quarter second at double speed
    // 15 frames at speed 2 cover half of the clip, hence half of the height.
    EXPECT_NEAR(height(), 2.0f, 1e-3f);
    app.step(60);
    EXPECT_NEAR(height(), 4.0f, 1e-3f);
    EXPECT_TRUE(an->isPlaying()) << "a clamped clip holds its end";
}

TEST(AnimationClipTest, LengthComesFromKeysWhenNotGiven) {
    // The last key, at 2.5, sets the length. A single number for scale fills all three axes, and
    // 1.25 lies halfway between 1 and 2.
    auto c = AnimationClip::fromJson({{"curves", {{{"property", "scale"}, {"keys", {{0, 1}, {2.5, 2}}}}}}});
    EXPECT_FLOAT_EQ(c->length, 2.5f);
    EXPECT_EQ(c->curves[0].sample(1.25f), (Vector3{1.5f, 1.5f, 1.5f}));
}

TEST(AnimationClipTest, RejectsBadClips) {
    // In order: a misspelt key, an unknown wrap mode, an unknown property, no keys, keys running
    // backwards in time, a number where "active" needs a boolean, an event without a function, and
    // a negative length.
    const nlohmann::json bad[] = {
        {{"lenght", 1}},
        {{"wrap", "Sometimes"}},
        {{"curves", {{{"property", "colour"}, {"keys", {{0, {0, 0, 0}}}}}}}},
        {{"curves", {{{"property", "position"}, {"keys", nlohmann::json::array()}}}}},
        {{"curves", {{{"property", "position"}, {"keys", {{1, {0, 0, 0}}, {0, {1, 1, 1}}}}}}}},
        {{"curves", {{{"property", "active"}, {"keys", {{0, 1}}}}}}},
        {{"events", {{{"time", 1}}}}},
        {{"length", -1}},
    };
    for (const auto& j : bad) EXPECT_THROW(AnimationClip::fromJson(j), EngineError) << j.dump();
}

}  // namespace
