// The career level manager on a scene built in code: scene start, completion and unlocking, the
// panels' buttons and the volumes they restore.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "game/career/CountdownScript.h"
#include "game/career/GameManager.h"
#include "game/career/checkpoints.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

using GameManagerTest = CareerTest;

// Calls the level manager's methods as the panel buttons would and reads the result from the
// scene, the saved store, the time scale and static values such as completecheck, canCount and the
// listener volume. load puts the level and bus in place, and a starting cash balance is stored
// before it. Changes of scene show after the next step, while volume, time scale and the stored
// level change at once. Tests that loop over cases build a new app for each one, so no scene
// carries over.
TEST_F(GameManagerTest, SceneStartShowsTheStoredLevelAndBusOnItsStartPose) {
    struct Case {
        int level, bus;
    };
    for (Case c : {Case{1, 0}, Case{3, 2}, Case{10, 1}}) {
        SCOPED_TRACE(c.level);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        load(c.level, c.bus);
        EXPECT_EQ(gm->LevelText->text, std::to_string(c.level));
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(shown("Level" + std::to_string(i)), i == c.level) << i;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gm->Cars[i]->activeSelf(), i == c.bus);
        // Levels count from 1 and the pose list from 0, so level 3 starts on positions[2].
        Transform& pose = gm->positions[c.level - 1]->transform();
        EXPECT_LT(Vector3::distance(bus().transform().position(), pose.position()), 1e-3f);
        EXPECT_LT(Quaternion::angle(bus().transform().rotation(), pose.rotation()), 0.01f);
        EXPECT_TRUE(shown("Instructions"));
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(shown("Instructions/Page" + std::to_string(i)), i == c.level);
        EXPECT_FALSE(shown("HUD"));
        EXPECT_FALSE(shown("Controls"));
        EXPECT_TRUE(shown("Fade"));
        EXPECT_FLOAT_EQ(gm->source->volume, 0.4f);
        EXPECT_FLOAT_EQ(gm->abcc, 0.8f);
        // The listener starts at the value held in abcc, 0.8, which is what leaving a pause must
        // bring back.
        EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
        EXPECT_FALSE(GameManager::completecheck);
        EXPECT_FALSE(CountdownScript::canCount);
        EXPECT_EQ(app.engine().application().targetFrameRate, 60);
    }
}

// The career scene opened directly on a fresh store: no level was ever chosen.
TEST_F(GameManagerTest, AStoreWithoutALevelPlaysTheFirstAndKeepsIt) {
    load(0);
    EXPECT_EQ(gm->LevelText->text, "1");
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(shown("Level" + std::to_string(i)), i == 1) << i;
    EXPECT_TRUE(shown("Instructions/Page1"));
    EXPECT_EQ(store().GetInt("Level"), 1);
    // The first level was written back to the store as 1, so the next one is 2. Had the store kept
    // 0, counting up by one would lead to level 1 again.
    gm->orignalNext();
    EXPECT_EQ(store().GetInt("Level"), 2);
}

TEST_F(GameManagerTest, FadeInHidesAfterTheClipAndInstructionsStartTheDrive) {
    load(2);
    // The two runs bracket the end of the fade between 1.4 and 1.6 seconds.
    app.run(1.4);
    EXPECT_TRUE(shown("Fade"));
    app.run(0.2);
    EXPECT_FALSE(shown("Fade"));
    gm->Instruction_Next();
    EXPECT_FALSE(shown("Instructions"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(CountdownScript::canCount);
}

// A level at or above the unlocked count raises that count by one, up to 10; a lower level leaves
// it. So level 7 with 5 unlocked gives 6, not 8. The reward is the same in each row, 50 + 200 =
// 250. The next button depends on the level and not on the count: level 10 has none even when the
// count rises from 9.
TEST_F(GameManagerTest, CompletionPaysAndUnlocksTheNextLevelOnly) {
    struct Case {
        int level, unlockedBefore, unlockedAfter;
        bool nextShown;
    };
    const Case cases[] = {
        {4, 4, 5, true},      // the highest unlocked level opens the next
        {2, 5, 5, true},      // replaying an earlier level opens nothing
        {7, 5, 6, true},      // one more at the most
        {10, 10, 10, false},  // the last level: no next level, count stays
        {10, 9, 10, false},  {9, 9, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " with " << c.unlockedBefore);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        store().SetInt("Cash", 50);
        load(c.level, 0, c.unlockedBefore);
        gm->Instruction_Next();
        gm->LevelComplete();
        EXPECT_EQ(store().GetInt("LevelCompleted"), c.unlockedAfter);
        EXPECT_EQ(store().GetInt("Cash"), 250);
        EXPECT_EQ(gm->btnnext->activeSelf(), c.nextShown);
        EXPECT_TRUE(shown("Complete"));
        EXPECT_FALSE(shown("HUD"));
        EXPECT_FALSE(shown("Controls"));
        EXPECT_EQ(AudioListener::volume, 0);
        EXPECT_FALSE(CountdownScript::canCount);
        EXPECT_TRUE(GameManager::completecheck);
        EXPECT_EQ(app.engine().time().timeScale, 1) << "the scene runs on behind the panel";
    }
}

TEST_F(GameManagerTest, NextLevelStoresItAndReloadsTheScene) {
    load(3, 0, 3);
    gm->LevelComplete();
    // The number is stored and the panel hidden at once, but the reload waits for the next step,
    // so Level4 is checked after it.
    gm->orignalNext();
    EXPECT_EQ(store().GetInt("Level"), 4);
    EXPECT_FALSE(shown("Complete"));
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "SampleScene 1");
    EXPECT_TRUE(shown("Level4"));
    EXPECT_FALSE(GameManager::completecheck) << "a fresh attempt";
}

TEST_F(GameManagerTest, PauseMutesAndTheWaysOutRestoreTheMusicVolumeNotTheSoundVolume) {
    load(1);
    gm->Instruction_Next();
    gm->onPause();
    EXPECT_EQ(app.engine().time().timeScale, 0);
    EXPECT_EQ(AudioListener::volume, 0);
    EXPECT_TRUE(shown("Pause"));
    EXPECT_FALSE(shown("HUD"));
    EXPECT_FALSE(shown("Controls"));
    gm->onPause();  // a second pause is a pause again
    EXPECT_EQ(app.engine().time().timeScale, 0);
    // The second pause must not take the muted 0 as the volume to come back to, or this resume
    // would stay silent.
    gm->onResume();
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
    EXPECT_FALSE(shown("Pause"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(shown("Controls"));

    gm->onPause();
    // Leaving from a pause has to put the time scale back to 1 as well, or the next scene would
    // start frozen.
    gm->Restart();
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "SampleScene 1");

    load(1);
    gm->onPause();
    gm->home();
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "MainMenu");
}

TEST_F(GameManagerTest, ResumeHidesTheSelectedBusBrakeLights) {
    for (int b : {0, 1, 2}) {
        SCOPED_TRACE(b);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        load(1, b);
        // All three sets are lit so the test can tell the selected bus's lights from the others.
        // The checks use activeSelf because the other buses are inactive themselves.
        for (auto* l : {gm->lights.get(), gm->lights_2.get(), gm->lights_3.get()}) l->setActive(true);
        gm->onPause();
        gm->onResume();
        EXPECT_FALSE(find("Bus" + std::to_string(b) + "/BrakeLights")->activeSelf());
        for (int other = 0; other < 3; ++other)
            if (other != b) {
                EXPECT_TRUE(find("Bus" + std::to_string(other) + "/BrakeLights")->activeSelf());
            }
    }
}

TEST_F(GameManagerTest, RestartRearmsTheGateCountOnlyOnLevelTen) {
    for (int level : {9, 10}) {
        SCOPED_TRACE(level);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        load(level);
        // The count is static and outlives a scene reload, so a restart of level 10 has to set it
        // to 6; on level 9 the leftover 3 stays.
        checkpoints::no = 3;
        gm->Restart();
        EXPECT_EQ(checkpoints::no, level == 10 ? 6 : 3);
    }
}

TEST_F(GameManagerTest, OfflineLinkWhilePausedShowsTheNoticeUntilASecondAfterResuming) {
    load(1);
    app.engine().application().internetReachability = NetworkReachability::NotReachable;
    // The notice opens while the time scale is 0, so its one-second delay stands still for the
    // three seconds below and runs out between 0.9 and 1.1 seconds after resuming.
    gm->onPause();
    gm->openurl("https://example.org/more-games");
    EXPECT_TRUE(shown("NoInternet"));
    app.run(3);
    EXPECT_TRUE(shown("NoInternet")) << "the delay counts game time";
    gm->onResume();
    app.run(0.9);
    EXPECT_TRUE(shown("NoInternet"));
    app.run(0.2);
    EXPECT_FALSE(shown("NoInternet"));
}

}  // namespace
}  // namespace pv::test
