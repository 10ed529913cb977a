// The parking level manager, the bus rules and the intro flight on a small level built in code.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Animation.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/AdEntryPoints.h"
#include "game/parking/Cam_Move_Anim.h"
#include "game/parking/Gamemanager.h"
#include "game/parking/playerScript.h"
#include "packages/vehicle/ChaseCamera.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

// A parking scene with three level roots, one bus, the panels, a bay, two obstacles sharing one
// material, and a two-point intro flight.
class ParkingTest : public ::testing::Test {
protected:
    // The skip test on level 40 ends in a load of "MainMenu" by name, so an empty scene of that
    // name gets a builder and a place in this engine's build list.
    void SetUp() override {
        SceneManager::registerBuilder("MainMenu", [](Scene&) {});
        auto list = app.engine().scenes().buildList();
        list.push_back("MainMenu");
        app.engine().scenes().setBuildList(list);
    }

    // Preferences are written before the scene is built because the manager reads them when it
    // starts. The two volumes differ, 0.8 and 0.5, so a test can tell which one went where. A
    // failed ASSERT in here returns from this helper, not from the calling test.
    void load(int parkingLevel, int unlocked = 1) {
        app.engine().store().SetInt("Parking", parkingLevel);
        app.engine().store().SetInt("LevelCompletedparking", unlocked);
        app.engine().store().SetFloat("musicVol", 0.8f);
        app.engine().store().SetFloat("CurVol", 0.5f);
        // A name of its own: builders stay registered for the whole process, and this one holds
        // the fixture, so it must never stand in for the real parking scene of a later test.
        app.loadBuilt("ParkingRulesLevel", [this](Scene& s) { build(s); });
        manager = Gamemanager::instance.get();
        ASSERT_NE(manager, nullptr);
    }

    // Wires by hand the references that the manager and the bus rules work through. Components are
    // added first and their fields filled in afterwards, so those fields cannot be relied on at
    // the moment of adding.
    void build(Scene& s) {
        SceneObject* gmObj = s.createObject("GameManager");
        auto* gm = gmObj->addComponent<Gamemanager>();
        auto panel = [&](const char* name, bool active) {
            SceneObject* o = s.createObject(name);
            o->setActive(active);
            return o;
        };
        // The starting states are chosen so that a change shows: the four game panels begin hidden
        // and have to be switched on, while SkipPanel and NextButton begin visible and have to be
        // switched off.
        gm->panelGameCompleat = panel("Complete", false);
        gm->panelGamePaus = panel("Pause", false);
        gm->panelGamefail = panel("Fail", false);
        gm->panelGamePlay = panel("Play", false);
        gm->SkipPanel = panel("SkipPanel", true);
        gm->skipbtn = panel("SkipButton", false);
        gm->nextbtn50 = panel("NextButton", true);
        gm->NoInternet = panel("NoInternet", false);
        gm->RACam = s.createObject("RACam");
        gm->VicoCam = s.createObject("VicoCam");
        gm->VicoCam->addComponent<ChaseCamera>();
        gm->fireWork = panel("FireWork", false);
        gm->fireWork2 = panel("FireWork2", false);
        auto label = [&](const char* name) { return s.createObject(name)->addComponent<Text>(); };
        gm->leverNum = label("LevelLabel");
        gm->cointext = label("CoinLabel");
        gm->coincmpletetext = label("CoinCompleteLabel");
        auto source = [&](const char* name) {
            auto* a = s.createObject(name)->addComponent<AudioSource>();
            a->playOnAwake = false;
            return a;
        };
        gm->music = source("Music");
        gm->s2 = source("Jingle");
        gm->audioS = source("CoinSound");
        gm->hornn = source("Horn");
        // The roots start inactive and sit at index level - 1, so Level2 is entry 1. Levels such
        // as 7 or 40 lie beyond this list.
        for (int i = 0; i < 3; ++i) gm->levelGameobj.push_back(Ref<SceneObject>(panel(("Level" + std::to_string(i + 1)).c_str(), false)));

        SceneObject* bus = panel("Bus", false);
        bus->tag = "Player";
        bus->addComponent<RigidBody>()->mass = 12000;
        bus->addComponent<AudioSource>()->playOnAwake = false;
        auto* rules = bus->addComponent<playerScript>();
        rules->s1 = source("ParkedSound");
        gm->player.push_back(Ref<SceneObject>(bus));

        bay = s.createObject("Bay");
        bay->tag = "Destination";
        bay->transform().setPosition({10, 0, 30});
        // One material object is handed to both cones, so a blink that coloured the shared
        // material instead of ConeA's own would turn ConeB red too.
        auto shared = std::make_shared<Material>();
        shared->color = Color(0.2f, 0.3f, 0.4f, 1);
        for (const char* name : {"ConeA", "ConeB"}) {
            SceneObject* cone = s.createObject(name);
            cone->transform().setPosition({3, 0, 8});
            cone->addComponent<MeshRenderer>()->sharedMaterial = shared;
        }
        sharedMaterial = shared;
        // A solid object with nothing drawn: an invisible wall at the yard's edge.
        s.createObject("InvisibleWall")->addComponent<BoxCollider>();
        SceneObject* coin = s.createObject("Coin");
        coin->tag = "star";
        coin->addComponent<SphereCollider>()->isTrigger = true;
        // A lift and two barriers; only the first barrier found by its tag is started.
        for (const char* name : {"Lift", "BarrierA", "BarrierB"}) {
            SceneObject* o = s.createObject(name);
            // The first letter picks the tag, so a new name starting with L would become a lift.
            // BarrierA is created before BarrierB, and the barrier test relies on the tag search
            // finding it first.
            o->tag = name[0] == 'L' ? "lift" : "midbreaker";
            o->addComponent<BoxCollider>()->isTrigger = true;
            o->addComponent<Animation>()->setEnabled(false);
        }

        SceneObject* flyCam = s.createObject("FlyCam");
        flyCam->addComponent<Camera>();
        auto* fly = flyCam->addComponent<Cam_Move_Anim>();
        // At 30 units a second, 20 units up from the origin to the first point and 30 along z to
        // the second take (20 + 30) / 30, about 1.7 seconds. A run of 3 seconds therefore sees the
        // flight end by itself.
        fly->speed = 30;
        for (Vector3 p : {Vector3(0, 20, 0), Vector3(0, 20, 30)}) {
            SceneObject* point = s.createObject("FlyPoint");
            point->transform().setPosition(p);
            fly->targets.push_back(Ref<Transform>(&point->transform()));
        }
    }

    playerScript& rules() { return *manager->player[0]->getComponent<playerScript>(); }
    // Calls the collision handler directly with just the other object filled in. No frame passes,
    // so two hits in a row reach the rules at the same instant, in the order the test writes them.
    void hit(const std::string& name) {
        Collision c;
        c.gameObject = app.engine().find(name);
        ASSERT_NE(c.gameObject, nullptr) << name;
        rules().onCollisionEnter(c);
    }
    void enter(const std::string& name) {
        SceneObject* o = app.engine().find(name);
        ASSERT_NE(o, nullptr) << name;
        rules().onTriggerEnter(*o->getComponent<Collider>());
    }
    bool animating(const std::string& name) { return app.engine().find(name)->getComponent<Animation>()->enabled(); }
    PreferenceStore& store() { return app.engine().store(); }

    HeadlessApp app;
    // These raw pointers lead into the scene loaded last and own nothing. load() and build() set
    // them again, but a scene change started by the manager itself leaves them stale.
    Gamemanager* manager = nullptr;
    SceneObject* bay = nullptr;
    MaterialPtr sharedMaterial;
};

// The stored keys end up apart: CurVol, 0.5, becomes the music source's own volume, while
// musicVol, 0.8, becomes the listener's and so scales everything heard.
TEST_F(ParkingTest, SceneStartShowsTheLevelAndTheBusAndAppliesVolumes) {
    load(2);
    EXPECT_EQ(manager->level, 2);
    EXPECT_EQ(manager->leverNum->text, "2");
    EXPECT_TRUE(app.engine().findPath("Level2")->activeSelf());
    EXPECT_FALSE(app.engine().findPath("Level1")->activeSelf());
    EXPECT_TRUE(manager->player[0]->activeSelf());
    EXPECT_FLOAT_EQ(manager->music->volume, 0.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
}

// The parking scene opened directly on a fresh store: no level was ever chosen.
TEST_F(ParkingTest, AStoreWithoutALevelPlaysTheFirstAndKeepsIt) {
    // A stored 0 counts as no level. The manager plays level 1 and writes it back, so whatever
    // reads "Parking" later agrees with what is on screen.
    load(0);
    EXPECT_EQ(manager->level, 1);
    EXPECT_EQ(manager->leverNum->text, "1");
    EXPECT_TRUE(app.engine().findPath("Level1")->activeSelf());
    EXPECT_EQ(app.engine().store().GetInt("Parking"), 1);
}

TEST_F(ParkingTest, LevelOutsideTheListShowsTheBusButNoLevel) {
    // Level 7 has no entry among the three roots. The manager must not index past the end of the
    // list, and still has to bring out the bus.
    load(7);
    EXPECT_TRUE(manager->player[0]->activeSelf());
    for (const char* name : {"Level1", "Level2", "Level3"}) EXPECT_FALSE(app.engine().findPath(name)->activeSelf());
}

struct CompletionCase {
    int level, unlockedBefore, coins, unlockedAfter;
    bool nextShown;
};

TEST_F(ParkingTest, CompletionPaysCoinsAndUnlocks) {
    // A coin pays 5, so the first row earns 15 and Cash goes from 100 to 115. Level 5 unlocks 6,
    // and replaying level 2 keeps the 6 already unlocked. Level 39 unlocks 40, while 40 stays at
    // 40 and hides the next button because nothing follows it.
    const CompletionCase cases[] = {
        {5, 3, 3, 6, true}, {2, 6, 0, 6, true}, {39, 39, 1, 40, true}, {40, 40, 2, 40, false}};
    for (const auto& tc : cases) {
        HeadlessApp fresh;
        // The old engine moves into the local variable and is destroyed at the end of the pass, so
        // a store value or log line left by one row cannot satisfy the checks of the next.
        std::swap(app, fresh);  // a fresh engine per case
        SCOPED_TRACE(tc.level);
        store().SetInt("Cash", 100);
        load(tc.level, tc.unlockedBefore);
        for (int i = 0; i < tc.coins; ++i) manager->collected();
        manager->GameCompleat();
        EXPECT_EQ(store().GetInt("Cash"), 100 + 5 * tc.coins);
        EXPECT_EQ(store().GetInt("LevelCompletedparking"), tc.unlockedAfter);
        EXPECT_EQ(manager->coincmpletetext->text, std::to_string(5 * tc.coins));
        EXPECT_EQ(manager->nextbtn50->activeSelf(), tc.nextShown);
        EXPECT_TRUE(app.log().contains("Level Completed Was ==== " + std::to_string(tc.level)));
    }
}

// The failure count is static and lives on through the reloads, while each reload brings a new
// manager that can fail again. Twelve calls over six attempts must end at a count of 6.
TEST_F(ParkingTest, SkipOfferComesOnEveryThirdFailureOfTheRun) {
    const bool offered[] = {false, false, true, false, false, true};
    for (bool expected : offered) {
        load(1);  // each failure an attempt of its own
        manager->skipbtn->setActive(false);
        manager->Gamefail();
        manager->Gamefail();  // an attempt fails once
        EXPECT_EQ(manager->skipbtn->activeSelf(), expected) << "failure " << Gamemanager::skip;
    }
    EXPECT_EQ(Gamemanager::skip, 6);
}

TEST_F(ParkingTest, PauseSilencesAndResumeRestoresFromTheStore) {
    load(1);
    // Zeroing the listener first rules out a resume that restores a volume remembered at the
    // pause: the 0.8 expected below has to come from musicVol in the store.
    AudioListener::volume = 0;
    manager->ClickPause();
    EXPECT_EQ(app.engine().time().timeScale, 0);
    EXPECT_EQ(AudioListener::volume, 0);
    manager->clickResume();
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
    EXPECT_TRUE(manager->panelGamePlay->activeSelf());
}

TEST_F(ParkingTest, SkipOnTheLastLevelNeverStoresALevelPastForty) {
    load(40, 40);
    manager->skipLevel();
    EXPECT_FALSE(Gamemanager::skipedd) << "no ad manager: no video, no request left pending";
    manager->Skiped();
    // Called directly, without the video that would lead to it. The scene change takes effect in
    // the step that follows, so the scene name is checked after it.
    app.step();
    EXPECT_EQ(store().GetInt("Parking"), 40);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "MainMenu");
}

TEST_F(ParkingTest, SkipMovesOnToTheNextLevelWithoutCash) {
    load(3, 3);
    store().SetInt("Cash", 50);
    manager->Skiped();
    EXPECT_EQ(store().GetInt("Parking"), 4);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 4);
    EXPECT_EQ(store().GetInt("Cash"), 50);
}

// The first contact decides. The bay comes first, so the cone hit right after it is ignored, and
// the bus turns kinematic so that physics no longer moves it while the completion panel is
// awaited.
TEST_F(ParkingTest, BayThenObstacleCompletesOneSecondLater) {
    load(1);
    hit("Bay");
    hit("ConeA");
    EXPECT_FALSE(manager->gameOver);
    EXPECT_TRUE(manager->fireWork->activeSelf());
    EXPECT_EQ(manager->fireWork->transform().position(), Vector3(10, 0, 32));
    EXPECT_TRUE(manager->player[0]->getComponent<RigidBody>()->isKinematic());
    app.run(0.9);
    EXPECT_FALSE(manager->panelGameCompleat->activeSelf());
    app.run(0.2);
    EXPECT_TRUE(manager->panelGameCompleat->activeSelf());
    EXPECT_FALSE(manager->panelGamefail->activeSelf());
}

TEST_F(ParkingTest, CrashBlinksOnlyTheObstacleHitAndFailsTwoSecondsLater) {
    load(1);
    hit("ConeA");
    hit("Bay");
    auto* coneA = app.engine().find("ConeA")->getComponent<MeshRenderer>();
    auto* coneB = app.engine().find("ConeB")->getComponent<MeshRenderer>();
    const Color red(1, 0, 0, 1), own(0.2f, 0.3f, 0.4f, 1);
    EXPECT_TRUE(app.log().contains("collide with ConeA"));
    EXPECT_TRUE(manager->gameOver);
    EXPECT_FLOAT_EQ(manager->height, 5);
    EXPECT_FALSE(manager->VicoCam->getComponent<ChaseCamera>()->enabled());
    // red at 0, own colour at 0.5, red at 1.0, own at 1.5, red at 2.0 and the level fails
    const std::pair<double, Color> timeline[] = {{0.25, red}, {0.5, own}, {0.5, red}, {0.5, own}};
    // The waits add up to samples at 0.25, 0.75, 1.25 and 1.75 seconds, the middle of each
    // half-second colour phase, so a frame of rounding cannot flip a result. The run after the
    // loop reaches 2.25, past the failure at 2.0.
    for (const auto& [wait, colour] : timeline) {
        app.run(wait);
        EXPECT_EQ(coneA->material()->color, colour);
        EXPECT_FALSE(manager->panelGamefail->activeSelf());
    }
    app.run(0.5);
    EXPECT_EQ(coneA->material()->color, red);
    EXPECT_TRUE(manager->panelGamefail->activeSelf());
    EXPECT_EQ(coneB->sharedMaterial->color, own) << "the other cone shares the material and stays as it was";
    EXPECT_FALSE(manager->panelGameCompleat->activeSelf());
}

TEST_F(ParkingTest, CrashViewStopsOnceTheFailedPanelIsUp) {
    load(1);
    hit("ConeA");
    // At 0.4 seconds RACam has already left the origin. Two more seconds make 2.4, past the
    // failure at 2.0, so from then on two positions half a second apart must be equal.
    app.run(0.4);
    Vector3 moving = manager->RACam->transform().position();
    EXPECT_NE(moving, Vector3());
    app.run(2);
    ASSERT_TRUE(manager->panelGamefail->activeSelf());
    Vector3 stopped = manager->RACam->transform().position();
    app.run(0.5);
    EXPECT_EQ(manager->RACam->transform().position(), stopped);
}

TEST_F(ParkingTest, HarmlessTagsNeverDecide) {
    load(1);
    for (const char* tag : {"Ground", "star", "lift", "midbreaker"}) {
        SceneObject* o = app.engine().createObject(std::string("Thing_") + tag);
        o->tag = tag;
        hit(o->name);
    }
    EXPECT_FALSE(rules().decided());
    EXPECT_FALSE(manager->gameOver);
}

// The wall has no MeshRenderer, so there is nothing to colour. The blink count must still reach 2
// and the panel must still wait its two seconds: hidden at 1.9, shown at 2.1.
TEST_F(ParkingTest, CrashIntoSomethingNotDrawnStillFreezesAndFailsOnTime) {
    load(1);
    hit("InvisibleWall");
    EXPECT_TRUE(rules().decided());
    EXPECT_TRUE(manager->gameOver);
    EXPECT_FLOAT_EQ(manager->height, 10) << "nothing drawn: the configured height stays";
    EXPECT_TRUE(manager->player[0]->getComponent<RigidBody>()->isKinematic());
    EXPECT_FALSE(manager->panelGamePlay->activeSelf());
    app.run(1.9);
    EXPECT_FALSE(manager->panelGamefail->activeSelf());
    app.run(0.2);
    EXPECT_TRUE(manager->panelGamefail->activeSelf());
    EXPECT_EQ(rules().blinks(), 2);
}

TEST_F(ParkingTest, CoinsCountAfterTheOutcomeAndGoIntoTheTally) {
    load(1);
    // "coins" is a running tally kept apart from "Cash". A coin adds 5 to it at once, 40 to 45,
    // without waiting for the level to be completed.
    store().SetInt("coins", 40);
    hit("ConeA");
    enter("Coin");
    EXPECT_EQ(manager->coins(), 5);
    EXPECT_EQ(manager->cointext->text, "5");
    EXPECT_EQ(store().GetInt("coins"), 45);
    app.step();
    EXPECT_EQ(app.engine().find("Coin"), nullptr) << "the coin is taken away";
}

TEST_F(ParkingTest, LiftStartsItselfAndABarrierStartsTheFirstBarrier) {
    load(1);
    enter("Lift");
    EXPECT_TRUE(animating("Lift"));
    EXPECT_FALSE(animating("BarrierA"));
    // A barrier's trigger looks up the first object with the tag instead of using the one entered,
    // whereas the lift acts on the object entered.
    enter("BarrierB");
    EXPECT_TRUE(animating("BarrierA")) << "the first object tagged midbreaker moves";
    EXPECT_FALSE(animating("BarrierB"));
    EXPECT_FALSE(rules().decided());
}

TEST_F(ParkingTest, OfflineAddressShowsTheNoticeForOneSecond) {
    load(1);
    app.engine().application().internetReachability = NetworkReachability::NotReachable;
    manager->openurl("https://example.org/more-games");
    EXPECT_TRUE(manager->NoInternet->activeSelf());
    app.run(0.9);
    EXPECT_TRUE(manager->NoInternet->activeSelf());
    app.run(0.2);
    EXPECT_FALSE(manager->NoInternet->activeSelf());
}

TEST_F(ParkingTest, IntroFlightEndsAtItsLastPointOrOnSkip) {
    load(1);
    EXPECT_TRUE(Cam_Move_Anim::is_move);
    app.run(3);
    EXPECT_FALSE(Cam_Move_Anim::is_move);
    EXPECT_FALSE(app.engine().findPath("FlyCam")->activeSelf());
    EXPECT_TRUE(manager->panelGamePlay->activeSelf());
    EXPECT_FALSE(manager->SkipPanel->activeSelf());
}

TEST_F(ParkingTest, SkipDuringTheFlightHandsOverInTheSameFrame) {
    load(1);
    app.step(2);
    // No frame runs between this call and the checks, so the handover has to be complete when
    // SkipCameraAnim() returns.
    manager->SkipCameraAnim();
    EXPECT_FALSE(app.engine().findPath("FlyCam")->activeSelf());
    EXPECT_TRUE(manager->panelGamePlay->activeSelf());
    EXPECT_FALSE(manager->SkipPanel->activeSelf());
}

// The flight's point rules on a camera of its own, away from the level above.
class FlightTest : public ::testing::Test {
protected:
    // The points and the start are captured by copy because the builder stays registered after
    // this call returns. Loading already runs the first frame of the flight, which the step counts
    // in the tests allow for. The manager's other fields stay empty, so it has to start without
    // labels, sounds or a bus.
    Cam_Move_Anim& load(std::vector<Vector3> points, Vector3 from) {
        app.loadBuilt("Flight", [points, from](Scene& s) {
            auto* gm = s.createObject("GameManager")->addComponent<Gamemanager>();
            gm->panelGamePlay = s.createObject("Play");
            gm->panelGamePlay->setActive(false);
            gm->SkipPanel = s.createObject("SkipPanel");
            SceneObject* cam = s.createObject("FlyCam");
            cam->transform().setPosition(from);
            cam->addComponent<Camera>();
            auto* fly = cam->addComponent<Cam_Move_Anim>();
            fly->speed = 6;  // 0.1 per frame
            for (Vector3 p : points) {
                SceneObject* point = s.createObject("Point");
                point->transform().setPosition(p);
                fly->targets.push_back(Ref<Transform>(&point->transform()));
            }
        });
        return *Cam_Move_Anim::instance;
    }
    HeadlessApp app;
};

TEST_F(FlightTest, SinglePointEndsOnTheFrameItComesWithinReach) {
    // 1 unit away at 0.1 a frame: the first frame left it 0.9 away, so nine more bring it to
    // 0.0 (within 0.05) and the tenth step of the flight ends it.
    load({Vector3(0, 0, 1)}, Vector3());
    // The frame run by loading and these eight make nine moves, leaving 1 - 0.9 = 0.1 to go. That
    // is still outside the 0.05 reach, so the flight goes on for one more step.
    app.step(8);
    EXPECT_TRUE(Cam_Move_Anim::is_move);
    app.step();
    EXPECT_FALSE(Cam_Move_Anim::is_move);
    EXPECT_FALSE(app.engine().findPath("FlyCam")->activeSelf());
    EXPECT_TRUE(Gamemanager::instance->panelGamePlay->activeSelf());
    EXPECT_FALSE(Gamemanager::instance->SkipPanel->activeSelf());
}

TEST_F(FlightTest, RepeatedPointIsPassedOnTheNextFrame) {
    // The first two points are the same, 0.02 away and so within reach at once. A frame passes one
    // point at a time: index 1 after loading, 2 after the next step, with the point at z 5 keeping
    // the flight going.
    Cam_Move_Anim& fly = load({Vector3(0, 0, 0.02f), Vector3(0, 0, 0.02f), Vector3(0, 0, 5)}, Vector3());
    EXPECT_EQ(fly.currentIndex(), 1) << "the first frame reached the first point";
    app.step();
    EXPECT_EQ(fly.currentIndex(), 2);
    EXPECT_TRUE(Cam_Move_Anim::is_move);
    EXPECT_EQ(app.engine().findPath("FlyCam")->transform().rotation(), Quaternion()) << "it never turns";
}

}  // namespace
}  // namespace pv
