// Cutscenes: the general one with its skip and its pause, the race cutscene that starts the rivals.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "game/career/Cutscen.h"
#include "game/career/cutscene11.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

// Plays short cutscenes built in code on the career fixture and checks what they take from the
// player and give back. Each test fills the `extra` hook before load, which builds the cutscene as
// an inactive root; activating that root after the instructions close sets it going. Time checks
// stand just before and just after the moment the clip should end. The race test builds its own
// scene, because its cutscene also has rivals and a crowd sound to switch on.
class CutsceneTest : public CareerTest {
  public:
    // The clip has a name and a length but no motion; the length is what these tests time the
    // cutscenes by.
    AnimationClipPtr clip(float seconds) {
        auto c = std::make_shared<AnimationClip>();
        c->name = "Shot";
        c->length = seconds;
        return c;
    }
    // A general cutscene shown from the start, its component on its own root.
    void general(float seconds) {
        // Runs during load, so gm and busIndex are read then and not when general() is called.
        extra = [this, seconds](Scene& s) {
            object(s, "PlayerCam");
            SceneObject* root = object(s, "Cutscene", false);
            auto* cut = root->addComponent<Cutscen>();
            cut->Cutscens = root;
            cut->Player = gm->Cars[busIndex];
            cut->Playercam = s.findPath("PlayerCam");
            cut->controle = gm->vico_Canvas;
            cut->anim = clip(seconds);
            cut->gm = gm;
        };
    }
    void start() {
        gm->Instruction_Next();
        find("Cutscene")->setActive(true);
        // One frame lets the newly activated cutscene take hold before its state is checked.
        app.step();
    }
    void expectPlaying() {
        EXPECT_TRUE(busKinematic());
        EXPECT_FALSE(shown("PlayerCam"));
        EXPECT_FALSE(shown("Controls"));
        EXPECT_FALSE(shown("HUD"));
    }
    // Has to be called soon after the end, while the fade is still on screen.
    void expectEnded() {
        EXPECT_FALSE(shown("Cutscene"));
        EXPECT_FALSE(busKinematic());
        EXPECT_TRUE(shown("PlayerCam"));
        EXPECT_TRUE(shown("Controls"));
        EXPECT_TRUE(shown("HUD"));
        EXPECT_TRUE(shown("Fade")) << "the end fades in";
    }
};

TEST_F(CutsceneTest, HoldsTheBusForTheClipThenGivesEverythingBack) {
    general(4);
    load(3);
    app.run(2);  // the opening fade is over
    // If the opening fade were still running, expectEnded would find a fade that the cutscene had
    // not caused.
    ASSERT_FALSE(shown("Fade"));
    start();
    expectPlaying();
    app.run(3.9);
    expectPlaying();
    // 3.9 + 0.2 = 4.1 seconds, so the end of the 4-second clip must fall between the two checks.
    app.run(0.2);
    expectEnded();
}

TEST_F(CutsceneTest, SkipEndsItAtOnceAndThePendingEndIsDropped) {
    general(4);
    load(3);
    app.run(2);
    start();
    find("Cutscene")->getComponent<Cutscen>()->skip();
    // No frame is stepped in between: skip() itself must restore everything.
    expectEnded();
    app.run(2);  // the skip's fade is over
    ASSERT_FALSE(shown("Fade"));
    // Now five seconds after the skip, past the point where the clip's own end was due.
    app.run(3);
    EXPECT_FALSE(shown("Fade")) << "no second fade-in: the end went with the hidden cutscene";
}

TEST_F(CutsceneTest, PausingDelaysTheEndByThePause) {
    general(4);
    load(3);
    app.run(2);
    start();
    app.run(2);
    gm->onPause();
    app.run(10);
    gm->onResume();
    // 2 + 1.9 = 3.9 seconds of play, so the bus is still held; the ten paused seconds must not
    // count.
    app.run(1.9);
    EXPECT_TRUE(busKinematic());
    EXPECT_FALSE(shown("PlayerCam"));
    app.run(0.2);
    EXPECT_FALSE(busKinematic());
    EXPECT_TRUE(shown("PlayerCam"));
}

TEST_F(CutsceneTest, RivalsSetOffTheMomentTheBusIsReleased) {
    extra = [this](Scene& s) {
        object(s, "PlayerCam");
        SceneObject* root = object(s, "RaceCutscene", false);
        auto* race = root->addComponent<cutscene11>();
        race->Cutscens = root;
        race->Playercam = s.findPath("PlayerCam");
        race->controle = gm->vico_Canvas;
        race->anim = clip(3);
        race->gm = gm;
        race->abc = object(s, "Crowd")->addComponent<AudioSource>();
        race->abc->playOnAwake = false;
        // Starts disabled, like the rivals' followers below, so finding them enabled later proves
        // that the cutscene did it.
        race->abc->setEnabled(false);
        for (const char* name : {"RivalA", "RivalB"}) {
            SceneObject* r = object(s, name, true, "Enemy");
            r->addComponent<WaypointFollower>()->setEnabled(false);
            race->enemy.push_back(r);
        }
    };
    load(7);
    gm->Instruction_Next();
    bus().getComponent<RigidBody>()->setKinematic(true);  // as the race start leaves it
    find("RaceCutscene")->setActive(true);
    app.step();
    EXPECT_FALSE(shown("PlayerCam"));
    EXPECT_FALSE(shown("Controls"));
    auto rivalsMoving = [&] {
        return find("RivalA")->getComponent<WaypointFollower>()->enabled() &&
               find("RivalB")->getComponent<WaypointFollower>()->enabled();
    };
    // The loop ends on the first frame that finds the bus free, without another step, so the
    // rivals must have been enabled in that same frame. The cap of 400 frames, over twice the 180
    // of a 3-second clip at 60 a second, stops a bus that is never released from hanging the test.
    for (int frame = 0; frame < 400 && busKinematic(); ++frame) {
        EXPECT_FALSE(rivalsMoving()) << "frame " << frame;
        app.step();
    }
    EXPECT_FALSE(busKinematic());
    EXPECT_TRUE(rivalsMoving());
    EXPECT_TRUE(find("Crowd")->getComponent<AudioSource>()->enabled());
    EXPECT_TRUE(shown("PlayerCam"));
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_FALSE(shown("RaceCutscene"));
    // The clip's 3 seconds plus the two frames stepped by load and after activation.
    EXPECT_NEAR(app.engine().time().time, 3.0 + 1.0 / 60.0 * 2, 0.1);
}

}  // namespace
}  // namespace pv::test
