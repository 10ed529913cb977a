// The countdown: its length in frames and in seconds at any frame rate, the warning phase, expiry,
// and frames drawn while paused.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "game/career/CountdownScript.h"
#include "game/career/GameManager.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

using CountdownTest = CareerTest;

TEST_F(CountdownTest, ShowsItsDisplayAndWaitsForTheInstructionsToClose) {
    load(1);
    app.step();
    EXPECT_TRUE(countdown->Timeer->activeSelf());
    EXPECT_FALSE(CountdownScript::canCount);
    app.step(100);
    EXPECT_EQ(countdown->img->fillAmount(), 0) << "idle during the intro";
}

TEST_F(CountdownTest, LastsTimerOverThreeThousandthsFramesThenFailsTheLevel) {
    load(1);
    countdown->timer = 3;  // 1000 frames
    gm->Instruction_Next();
    app.step(998);
    EXPECT_LT(countdown->img->fillAmount(), 1);
    EXPECT_FALSE(shown("Fail"));
    app.step(3);
    EXPECT_EQ(countdown->img->fillAmount(), 1);
    EXPECT_TRUE(shown("Fail"));
    EXPECT_FALSE(shown("Controls"));
    EXPECT_TRUE(shown("HUD")) << "the HUD stays on a time-out";
    EXPECT_TRUE(busKinematic());
    EXPECT_EQ(AudioListener::volume, 0);
    EXPECT_FALSE(countdown->aud->enabled()) << "an expired countdown is silent";
}

TEST_F(CountdownTest, WarnsOnlyAboveNinetyFivePercent) {
    struct Case {
        float fill;
        bool warning;
    };
    for (Case c : {Case{0.9f, false}, Case{0.95f, false}, Case{0.9501f, true}, Case{0.99f, true}}) {
        SCOPED_TRACE(c.fill);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        load(1);
        countdown->timer = 1e9f;  // a step too small to move the fill
        gm->Instruction_Next();
        countdown->img->setFillAmount(c.fill);
        app.step();
        EXPECT_EQ(countdown->aud->enabled(), c.warning);
        EXPECT_EQ(app.log().contains("workingasfad"), c.warning);
    }
}

TEST_F(CountdownTest, ACompletedLevelDoesNotFailWhenTheImageFillsLater) {
    load(1);
    gm->Instruction_Next();
    gm->LevelComplete();
    EXPECT_FALSE(CountdownScript::canCount);
    // Something starts the count again behind the complete panel: completecheck still spares it.
    CountdownScript::canCount = true;
    countdown->timer = 1;
    countdown->img->setFillAmount(0.999f);
    app.step(2);
    EXPECT_EQ(countdown->img->fillAmount(), 1);
    EXPECT_FALSE(shown("Fail"));
    EXPECT_FALSE(busKinematic());
}

TEST_F(CountdownTest, PausedFramesDoNotCount) {
    load(1);
    gm->Instruction_Next();
    app.step(10);
    float before = countdown->img->fillAmount();
    gm->onPause();
    app.step(2000);  // far longer than the whole countdown
    EXPECT_EQ(countdown->img->fillAmount(), before);
    gm->onResume();
    EXPECT_FALSE(shown("Fail")) << "a paused player comes back to a level still running";
    app.step();
    EXPECT_GT(countdown->img->fillAmount(), before);
}

// A slow window draws fewer frames a second; the countdown must still last its seconds. At fixed
// 1/60 s frames each frame is exactly one step, so recorded runs replay as they were.
TEST_F(CountdownTest, LastsTheSameSecondsAtEveryFrameRate) {
    for (int fps : {60, 30, 20, 12}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        app.frameTime = 1.0 / fps;
        load(1);
        countdown->timer = 3;  // 1000 frames of 1/60 s: 16.67 s
        gm->Instruction_Next();
        app.step();
        if (fps == 60) {
            EXPECT_EQ(app.engine().time().frames60, 1.0f);
        }
        app.run(16.3);
        EXPECT_FALSE(shown("Fail")) << "fill " << countdown->img->fillAmount();
        app.run(0.6);
        EXPECT_TRUE(shown("Fail")) << "fill " << countdown->img->fillAmount();
    }
}

TEST_F(CountdownTest, StartingFillShortensTheCountdown) {
    load(1);
    countdown->timer = 1;
    countdown->img->setFillAmount(0.5f);  // half of 333 frames left
    gm->Instruction_Next();
    app.step(165);
    EXPECT_FALSE(shown("Fail"));
    app.step(3);
    EXPECT_TRUE(shown("Fail"));
}

}  // namespace
}  // namespace pv::test
