// The free-ride manager and the bus's free-ride rules on a small ride built in code: the start,
// coins, water, pause and resume with the brake lights, the online notice, the ways out and the
// ads they ask for.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/freeride/FreeRideManager.h"
#include "game/freeride/Player.h"
#include "game/vehicle/breaklights.h"
#include "tests/game/ads/AdsTestFixture.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

// Builds the ride: three hidden buses with the rules, a start point, panels, labels, sounds and
// the brake-light switcher wired like the scene file.
void buildRide(Scene& s) {
    SceneObject* gm = s.createObject("GameManager");
    auto* m = gm->addComponent<FreeRideManager>();
    auto* bl = gm->addComponent<breaklights>();
    // Sets the active state at creation, so panels and buses already have their starting
    // visibility before the manager starts.
    auto object = [&](const std::string& name, bool active, SceneObject* parent = nullptr) {
        SceneObject* o = s.createObject(name, parent);
        o->setActive(active);
        return o;
    };
    for (int i = 0; i < 3; ++i) {
        SceneObject* bus = object("Bus" + std::to_string(i), false);
        bus->tag = "Player";
        // The buses stand 20 m apart and away from the start point, so a bus found on the start
        // point was moved there by the manager.
        bus->transform().setPosition({float(i) * 20, 0, 0});
        // The small ride has no ground, so with gravity on the chosen bus would fall away while
        // the tests step.
        bus->addComponent<RigidBody>()->useGravity = false;
        bus->addComponent<Player>();
        object("BrakeLights", false, bus);
        // The position in Cars is the number stored under "Cars", so the order of this loop
        // matters.
        m->Cars.push_back(Ref<SceneObject>(bus));
    }
    // The numbers in these fields do not follow the bus order: lights_2 belongs to Bus2 and
    // lights_3 to Bus1. The manager and the breaklights component must hold the same objects, or
    // resuming would switch off other lights than the brake switched on.
    m->lights = bl->lights = Ref<SceneObject>(s.findPath("Bus0/BrakeLights"));
    m->lights_2 = bl->lights_2 = Ref<SceneObject>(s.findPath("Bus2/BrakeLights"));
    m->lights_3 = bl->lights_3 = Ref<SceneObject>(s.findPath("Bus1/BrakeLights"));
    SceneObject* start = s.createObject("Start");
    // The half turn differs from the buses' own rotation, so a start that copies the position but
    // forgets the rotation is noticed.
    start->transform().setPositionAndRotation({30, 0.1f, -70}, Quaternion::euler(0, 180, 0));
    m->positions = Ref<SceneObject>(start);
    m->PausePanel = Ref<SceneObject>(object("Pause", false));
    m->FailPanel = Ref<SceneObject>(object("Fail", false));
    m->vico_Canvas = Ref<SceneObject>(object("Controls", true));
    m->NoInternet = Ref<SceneObject>(object("NoInternet", false));
    m->Coins = Ref<Text>(s.createObject("CoinLabel")->addComponent<Text>());
    auto source = [&](const char* name) {
        auto* a = s.createObject(name)->addComponent<AudioSource>();
        a->playOnAwake = false;
        return Ref<AudioSource>(a);
    };
    m->source = source("Music");
    m->audioS = source("Sfx");
    m->hornn = source("Horn");
    // The clip is made in memory, 4800 samples of a constant level, so the coin sound needs no
    // content file.
    auto coin = std::make_shared<AudioClip>();
    coin->name = "coin";
    coin->samples.assign(4800, 0.1f);
    m->collectionSound = coin;
}

class FreeRideFixture : public ::testing::Test {
  protected:
    // Prepares everything the ride reads at its start and then builds it. The two volumes differ
    // (0.7 and 0.4), so a mix-up between them shows in the checks.
    void load(int cars) {
        SceneManager::registerBuilder("MainMenu", [](Scene&) {});
        // The list is read, extended and set again, which keeps the scenes already in it while
        // giving home() a menu to go to.
        auto list = app.engine().scenes().buildList();
        list.push_back("MainMenu");
        app.engine().scenes().setBuildList(list);
        store().SetInt("Cars", cars);
        store().SetFloat("musicVol", 0.7f);
        store().SetFloat("CurVol", 0.4f);
        store().SetInt("Cash", 250);
        app.loadBuilt("SampleScene 3", buildRide);
        manager = FreeRideManager::Instance.get();
        ASSERT_NE(manager, nullptr);
    }
    SceneObject* bus(int i) { return manager->Cars[i].get(); }
    Player& rules(int i) { return *bus(i)->getComponent<Player>(); }
    // A coin (a trigger tagged "star") handed to the bus's trigger callback, as physics would.
    SceneObject* coin(const std::string& tag = "star") {
        SceneObject* c = app.engine().createObject("Coin" + std::to_string(coins++));
        c->tag = tag;
        c->addComponent<SphereCollider>()->isTrigger = true;
        return c;
    }
    void touch(int busIndex, SceneObject* other) {
        // Calls the rule directly, without a physics step, so the tests decide how often and in
        // what order contacts arrive. The object must have a SphereCollider, since the result is
        // dereferenced unchecked.
        rules(busIndex).onTriggerEnter(*other->getComponent<SphereCollider>());
    }
    void collide(int busIndex, const std::string& tag) {
        SceneObject* o = app.engine().createObject("Thing");
        o->tag = tag;
        // Only the object that was hit is filled in; a rule that starts to read other contact data
        // would need more set here.
        Collision c;
        c.gameObject = o;
        rules(busIndex).onCollisionEnter(c);
    }
    PreferenceStore& store() { return app.engine().store(); }

    HeadlessApp app;
    FreeRideManager* manager = nullptr;
    int coins = 0;
};

TEST_F(FreeRideFixture, StartShowsTheChosenBusOnTheStartPointWithTheStoredVolumes) {
    // A slowed clock left by an earlier scene must not carry over into the ride.
    app.engine().time().timeScale = 0.25f;
    load(2);
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FALSE(bus(0)->activeSelf());
    EXPECT_FALSE(bus(1)->activeSelf());
    ASSERT_TRUE(bus(2)->activeSelf());
    EXPECT_NEAR(Vector3::distance(bus(2)->transform().position(), {30, 0.1f, -70}), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::angle(bus(2)->transform().rotation(), Quaternion::euler(0, 180, 0)), 0, 0.05f);
    // The manager's source follows CurVol and the listener follows musicVol, which is why the
    // expected numbers are 0.4 and 0.7.
    EXPECT_FLOAT_EQ(manager->source->volume, 0.4f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.7f);
}

TEST_F(FreeRideFixture, CoinsCountTenEachIntoTheTallyAndNeverPayCash) {
    load(0);
    // A stored total of 40 separates the two counts: three coins make the ride's own tally 30 and
    // the stored total 70.
    store().SetInt("coins", 40);
    for (int i = 0; i < 3; ++i) {
        SceneObject* c = coin();
        touch(0, c);
        EXPECT_FALSE(c->activeSelf()) << "a picked-up coin goes at once";
    }
    EXPECT_EQ(manager->Coins->text, "30");
    EXPECT_EQ(manager->coins(), 30);
    EXPECT_EQ(store().GetInt("coins"), 70);
    EXPECT_EQ(store().GetInt("Cash"), 250);
    // Destruction waits for the end of a frame. Until this step the coin is inactive but still
    // exists, so the pointers used above remain valid.
    app.step();
    EXPECT_EQ(app.engine().find("Coin0"), nullptr) << "destroyed at the end of the frame";
}

TEST_F(FreeRideFixture, ACoinReportedTwiceInOneStepPaysOnce) {
    load(0);
    SceneObject* c = coin();
    touch(0, c);
    // The coin is hidden by now but not yet destroyed, so the rule has to recognise it as already
    // taken; otherwise the tally would read 20.
    touch(0, c);
    EXPECT_EQ(manager->Coins->text, "10");
    EXPECT_EQ(store().GetInt("coins"), 10);
}

TEST_F(FreeRideFixture, OnlyStarsAreCollectedAndOnlyWaterFails) {
    load(1);
    SceneObject* other = coin("Traffic");
    touch(1, other);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(store().GetInt("coins"), 0);
    // The star is in this list because coins count through the trigger callback; a solid hit on
    // one must neither pay nor fail.
    for (const char* tag : {"Traffic", "Ground", "Untagged", "star"}) collide(1, tag);
    EXPECT_FALSE(manager->FailPanel->activeSelf());
    EXPECT_TRUE(manager->vico_Canvas->activeSelf());
    EXPECT_FALSE(bus(1)->getComponent<RigidBody>()->isKinematic());
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.7f);
}

TEST_F(FreeRideFixture, WaterEndsTheRideWithTheBusFrozenAndSilent) {
    load(1);
    collide(1, "Water");
    EXPECT_TRUE(manager->FailPanel->activeSelf());
    EXPECT_FALSE(manager->vico_Canvas->activeSelf());
    EXPECT_TRUE(bus(1)->getComponent<RigidBody>()->isKinematic());
    // The listener scales all sound, so setting it to 0 silences the engine and the music
    // together.
    EXPECT_EQ(AudioListener::volume, 0);
}

TEST_F(FreeRideFixture, PausingWithTheBrakeHeldAndResumingLeavesTheLightsOff) {
    for (int cars : {0, 1, 2}) {
        SCOPED_TRACE(cars);
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(cars);
        auto* lights = app.engine().findPath("GameManager")->getComponent<breaklights>();
        // The object is asked for by bus index, because the field numbers do not match the buses.
        SceneObject* lit = breaklights::lightsOf(cars, manager->lights, manager->lights_2, manager->lights_3);
        // The brake is pressed and never released here, as when the pause takes the pedal away
        // from under the finger. Resuming therefore has to clear the lights itself.
        lights->bbreak();
        ASSERT_TRUE(lit->activeSelf());
        manager->ClickPause();
        EXPECT_EQ(app.engine().time().timeScale, 0);
        EXPECT_FALSE(manager->vico_Canvas->activeSelf());
        EXPECT_TRUE(manager->PausePanel->activeSelf());
        EXPECT_EQ(AudioListener::volume, 0);
        // With the time scale at 0 frames still run, and none of them may undo the pause.
        app.step(3);
        manager->clickResume();
        EXPECT_FALSE(lit->activeSelf());
        EXPECT_FALSE(manager->PausePanel->activeSelf());
        EXPECT_TRUE(manager->vico_Canvas->activeSelf());
        EXPECT_EQ(app.engine().time().timeScale, 1);
        // Pausing set the listener to 0, so the 0.7 has to come back from the stored musicVol.
        EXPECT_FLOAT_EQ(AudioListener::volume, 0.7f);
    }
}

TEST_F(FreeRideFixture, RestartAndHomeLoadAScene) {
    load(0);
    manager->ClickPause();
    manager->Restart();
    // The clock must run again as soon as Restart returns; the scene itself changes only in the
    // next step.
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FALSE(manager->vico_Canvas->activeSelf());
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "SampleScene 3");
    // The reload replaces the manager, so the old pointer must not be used past this point.
    manager = FreeRideManager::Instance.get();
    ASSERT_NE(manager, nullptr) << "the new ride's manager";
    EXPECT_EQ(manager->coins(), 0);
    manager->ClickPause();
    // Muting by hand shows that home() restores the stored volume itself and does not depend on a
    // resume first.
    AudioListener::volume = 0;
    manager->home();
    EXPECT_EQ(app.engine().time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.7f);
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "MainMenu");
}

TEST_F(FreeRideFixture, TheOfflineNoticeShowsForOneSecondOfGameTime) {
    load(0);
    app.engine().application().internetReachability = NetworkReachability::NotReachable;
    manager->openurl("https://example.org/more-games");
    EXPECT_TRUE(manager->NoInternet->activeSelf());
    EXPECT_TRUE(app.engine().application().openedUrls().empty());
    app.engine().time().timeScale = 0;
    // Two seconds of frames at time scale 0 add nothing to the notice's one-second timer.
    app.run(2);
    EXPECT_TRUE(manager->NoInternet->activeSelf()) << "the timer stands still while paused";
    app.engine().time().timeScale = 1;
    app.run(0.9);
    EXPECT_TRUE(manager->NoInternet->activeSelf());
    // Game time is now 0.9 + 0.2 = 1.1 seconds, just past the limit.
    app.run(0.2);
    EXPECT_FALSE(manager->NoInternet->activeSelf());

    // A mobile data connection counts as online too: the address opens and the notice stays
    // hidden.
    app.engine().application().internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    manager->openurl("https://example.org/more-games");
    EXPECT_FALSE(manager->NoInternet->activeSelf());
    ASSERT_EQ(app.engine().application().openedUrls().size(), 1u);
}

TEST_F(FreeRideFixture, AMissingPanelEndsOnlyThatOperation) {
    load(0);
    // ClickPause stops the clock, hides the controls, shows the panel and then mutes, so an empty
    // panel reference splits it in the middle. The error is logged under the operation's name and
    // does not reach the caller.
    manager->PausePanel = Ref<SceneObject>();
    manager->ClickPause();
    EXPECT_EQ(app.engine().time().timeScale, 0) << "steps before the missing panel stay done";
    EXPECT_FALSE(manager->vico_Canvas->activeSelf());
    EXPECT_NE(AudioListener::volume, 0) << "steps after it are skipped";
    EXPECT_TRUE(app.log().contains("FreeRideManager.ClickPause"));
}

// The ads each way out asks for, through a real ad manager with both networks loaded.
class FreeRideAds : public test::AdsFixture {
  protected:
    // Leaving VidraAdId unset is how a test gets a ride where only Pubra can show. The ads finish
    // loading before the scene changes, so the manager has to keep them across the load for the
    // ride to use them.
    FreeRideManager* ride(bool vidra) {
        loadManager([vidra](AdsManager& m) {
            if (vidra) m.VidraAdId = "game-1";
        });
        waitForLoads();
        SceneManager::registerBuilder("MainMenu", [](Scene&) {});
        auto list = app.engine().scenes().buildList();
        list.push_back("MainMenu");
        app.engine().scenes().setBuildList(list);
        app.loadBuilt("SampleScene 3", buildRide);
        return FreeRideManager::Instance.get();
    }
};

TEST_F(FreeRideAds, RestartAsksForTheVidraVideoFirstPauseAndHomeForPubra) {
    // Restart prefers Vidra and falls back to Pubra; pausing and going home show Pubra even with
    // Vidra ready. Resume and horn are listed to prove that they show nothing.
    struct Case {
        const char* op;
        bool vidraReady;
        const char* shows;
    } cases[] = {{"Restart", true, "Vidra"}, {"Restart", false, "Pubra"},   {"ClickPause", true, "Pubra"},
                 {"home", true, "Pubra"},    {"clickResume", true, "none"}, {"horn", true, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + (c.vidraReady ? " with Vidra" : " without Vidra"));
        HeadlessApp fresh;
        std::swap(app, fresh);
        // The framework ran SetUp on the app that was just swapped out, so the new one has to be
        // prepared by hand.
        SetUp();
        FreeRideManager* m = ride(c.vidraReady);
        ASSERT_NE(m, nullptr);
        // Looking the operation up by name lets one loop drive all rows, and a name that is not
        // registered stops the test here.
        const OpInfo* op = TypeRegistry::instance().op(m->typeInfo(), c.op);
        ASSERT_NE(op, nullptr);
        op->call(*m, OpArg::none());
        EXPECT_EQ(shownNetwork(), c.shows);
    }
}

TEST_F(FreeRideFixture, EveryWayOutWorksWithoutAnAdManager) {
    load(0);
    // Pausing and going home both ask for an ad. With no manager in this scene, the request must
    // be dropped without stopping the operation.
    manager->ClickPause();
    manager->clickResume();
    manager->home();
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace pv
