// The level objective scripts: stage changes at the start markers, the pick-up with and without
// a boarding clip, the chase's strength bar, the pump, the escort's arrival and the race finish.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "game/career/EndPointLevel3.h"
#include "game/career/EnemyCatch.h"
#include "game/career/Level13.h"
#include "game/career/Level3.h"
#include "game/career/Level6.h"
#include "game/career/Level_11.h"
#include "game/career/OntriggerPoints.h"
#include "game/career/cutscene11.h"
#include "game/career/distanceFail.h"
#include "game/career/endPointLevel11.h"
#include "game/career/endpointLevel13.h"
#include "game/career/gasfill.h"
#include "game/career/level04.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

// Fixture for the objective scripts. Tests call the trigger and collision handlers directly
// instead of driving the bus into volumes, then read the result from shown objects, enabled
// followers, the bus's kinematic flag and the store.
class ObjectivesTest : public CareerTest {
  public:
    // The body is kinematic so that forces and gravity leave it where it is; whether it drives is
    // decided by the follower's enabled flag. The collider lets a test pass the vehicle itself
    // into a trigger, as the escort's arrival does.
    SceneObject* vehicle(Scene& s, const std::string& name, bool moving = false) {
        SceneObject* v = object(s, name, true, "Enemy");
        v->addComponent<RigidBody>()->setKinematic(true);
        v->addComponent<BoxCollider>();
        v->addComponent<WaypointFollower>()->setEnabled(moving);
        return v;
    }
    // Start and end markers of a level, the end hidden.
    void markers(Scene& s) {
        startMarker = object(s, "StartMarker");
        endMarker = object(s, "EndMarker", false);
    }
    // Both point into the loaded scene and are filled by markers() while the extra hook runs, so
    // they are null before that and must be taken afresh after a reload.
    SceneObject* startMarker = nullptr;
    SceneObject* endMarker = nullptr;
    // Reads the enabled flag, not a change of position, so no frames need to run before asking.
    bool moving(const std::string& name) { return find(name)->getComponent<WaypointFollower>()->enabled(); }
    int cashAfter() { return store().GetInt("Cash"); }
};

TEST_F(ObjectivesTest, StartMarkersMoveTheLevelOnAndSetItsVehiclesOff) {
    extra = [this](Scene& s) {
        markers(s);
        SceneObject* thief = vehicle(s, "Thief");
        SceneObject* e1 = vehicle(s, "Escort1");
        SceneObject* e2 = vehicle(s, "Escort2");
        auto* rule = e2->addComponent<distanceFail>();
        // The rule starts switched off so that finding it enabled later proves the escort's start
        // marker did it.
        rule->setEnabled(false);
        auto* a = object(s, "Pickup")->addComponent<Level6>();
        a->EndPoint = endMarker;
        a->StartPoint = startMarker;
        auto* chase = object(s, "ChaseStart")->addComponent<level04>();
        chase->EndPoint = endMarker;
        chase->StartPoint = startMarker;
        chase->Enemy = thief;
        auto* escort = object(s, "EscortStart")->addComponent<Level13>();
        escort->EndPoint = endMarker;
        escort->StartPoint = startMarker;
        escort->Enemy = e1;
        escort->Enemy1 = e2;
    };
    struct Case {
        const char* script;
        std::vector<const char*> setOff;
    };
    const Case cases[] = {{"Pickup", {}}, {"ChaseStart", {"Thief"}}, {"EscortStart", {"Escort1", "Escort2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The three scripts sit in one scene and share the same marker pair, so each case reloads
        // it; otherwise the start marker would already be hidden by the case before.
        load(1);
        auto enter = [&](Collider& other) {
            // A cast picks the script type each component really is. The named object holds one
            // such script, hence one of the three branches fires per entry.
            for (Component* comp : find(c.script)->getComponents<Component>()) {
                if (auto* s6 = dynamic_cast<Level6*>(comp)) s6->onTriggerEnter(other);
                if (auto* s4 = dynamic_cast<level04*>(comp)) s4->onTriggerEnter(other);
                if (auto* s13 = dynamic_cast<Level13*>(comp)) s13->onTriggerEnter(other);
            }
        };
        enter(collider("Car", "Vehicle"));
        EXPECT_TRUE(shown("StartMarker")) << "traffic does not start a level";
        enter(busCollider());
        EXPECT_FALSE(shown("StartMarker"));
        EXPECT_TRUE(shown("EndMarker"));
        for (const char* v : c.setOff) EXPECT_TRUE(moving(v)) << v;
        if (std::string(c.script) == "EscortStart") {
            EXPECT_TRUE(find("Escort2")->getComponent<distanceFail>()->enabled());
        }
        EXPECT_FALSE(busKinematic());
    }
}

// Covers both branches of the pick-up: with no clip set, the marker swap happens inside the
// trigger call; with the 3 second clip it waits that long in game time. In both the bus stays
// held.
TEST_F(ObjectivesTest, PickUpWithoutAClipShowsTheEndAtOnceAndWithOneAfterItsLength) {
    auto boarding = std::make_shared<AnimationClip>();
    boarding->name = "Boarding";
    boarding->length = 3;
    for (bool withClip : {false, true}) {
        SCOPED_TRACE(withClip);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        extra = [&](Scene& s) {
            markers(s);
            SceneObject* stop = object(s, "Stop");
            auto* l3 = stop->addComponent<Level3>();
            l3->EndPoint = endMarker;
            l3->StartPoint = startMarker;
            if (withClip) {
                l3->anim = boarding;
                l3->anima = object(s, "Passengers")->addComponent<Animator>();
                l3->anima->setEnabled(false);
            }
        };
        load(2);
        find("Stop")->getComponent<Level3>()->onTriggerEnter(busCollider());
        EXPECT_TRUE(busKinematic()) << "the bus waits at the stop";
        if (!withClip) {
            EXPECT_TRUE(shown("EndMarker"));
            EXPECT_FALSE(shown("StartMarker"));
            continue;
        }
        EXPECT_TRUE(find("Passengers")->getComponent<Animator>()->enabled());
        EXPECT_FALSE(shown("EndMarker"));
        // Only unpaused time counts towards the clip's 3 seconds. 1 s, then 5 s paused, then 1.9 s
        // make 2.9 s, so the end stays hidden; the last 0.2 s bring it to 3.1 s. If the pause
        // counted, 6 s would already have passed before the resume.
        app.run(1);
        gm->onPause();
        app.run(5);  // paused: the clip's wait stands still
        EXPECT_FALSE(shown("EndMarker"));
        gm->onResume();
        app.run(1.9);
        EXPECT_FALSE(shown("EndMarker"));
        app.run(0.2);
        EXPECT_TRUE(shown("EndMarker"));
        EXPECT_FALSE(shown("StartMarker"));
        EXPECT_TRUE(busKinematic()) << "the script itself does not free the bus";
    }
}

TEST_F(ObjectivesTest, TheFifthRamCatchesTheThiefAndTheFourthDoesNot) {
    extra = [this](Scene& s) {
        SceneObject* thief = vehicle(s, "Thief", true);
        auto* catcher = thief->addComponent<EnemyCatch>();
        catcher->FailPanel = gm->FailPanel;
        catcher->abc = object(s, "StrengthBar", false);
        catcher->imge = catcher->abc->addComponent<Image>();
    };
    store().SetInt("Cash", 0);
    load(4, 0, 4);
    gm->Instruction_Next();
    app.step();
    auto* catcher = find("Thief")->getComponent<EnemyCatch>();
    EXPECT_TRUE(shown("StrengthBar")) << "shown at scene start";
    EXPECT_EQ(catcher->imge->fillAmount(), 1);
    // The handler is fed prepared collisions, one with the bus and one with a traffic car, so the
    // number of hits is exact and does not depend on speed or contact timing.
    Collision ram = collisionWith(bus());
    Collision scrape = collisionWith(*collider("Car", "Vehicle").gameObject().transform().owner());
    catcher->onCollisionEnter(scrape);
    EXPECT_EQ(catcher->imge->fillAmount(), 1) << "only the bus counts";
    for (int hit = 1; hit <= 4; ++hit) {
        catcher->onCollisionEnter(ram);
        EXPECT_FALSE(shown("Complete")) << "hit " << hit;
        EXPECT_TRUE(moving("Thief"));
        EXPECT_TRUE(shown("HUD"));
        EXPECT_NE(AudioListener::volume, 0);
    }
    // Four steps of 0.2 down from 1 leave about 0.20000003 in float arithmetic, slightly more than
    // the float 0.2. A comparison with 0.2 depends on that small excess, so changing the step or
    // its type can move the catch to the fourth ram.
    EXPECT_GT(catcher->imge->fillAmount(), 0.2f) << "a hair above 0.2 in single precision";
    catcher->onCollisionEnter(ram);
    EXPECT_TRUE(shown("Complete"));
    EXPECT_FALSE(shown("StrengthBar"));
    EXPECT_FALSE(moving("Thief"));
    EXPECT_TRUE(busKinematic());
    EXPECT_EQ(cashAfter(), 200);
    EXPECT_EQ(store().GetInt("LevelCompleted"), 5);
}

TEST_F(ObjectivesTest, ThePumpFillsInFiveSecondsAndPaysOnce) {
    extra = [this](Scene& s) {
        SceneObject* pump = object(s, "Pump");
        auto* g = pump->addComponent<gasfill>();
        g->game = object(s, "FuelGauge", false);
        g->img = g->game->addComponent<Image>();
        g->img->setFillAmount(0);
    };
    store().SetInt("Cash", 0);
    load(8, 0, 8);
    gm->Instruction_Next();
    auto* pump = find("Pump")->getComponent<gasfill>();
    Collider& busSide = busCollider();
    // 4.9 s of physics steps at the pump, then away: the gauge loses 0.2.
    for (int step = 0; step < 245; ++step) pump->onTriggerStay(busSide);
    EXPECT_TRUE(shown("FuelGauge"));
    // 245 steps stand for 4.9 s, so a step is 0.02 s, and filling in 5 s adds 0.004 a step: 245 x
    // 0.004 = 0.98. The gauge is five steps short of full, which is why nothing completes yet.
    EXPECT_NEAR(pump->img->fillAmount(), 0.98f, 1e-3f);
    EXPECT_FALSE(shown("Complete"));
    pump->onTriggerExit(busSide);
    EXPECT_FALSE(shown("FuelGauge"));
    EXPECT_NEAR(pump->img->fillAmount(), 0.78f, 1e-3f);
    // Back in until full: complete, once, though the frozen bus stays in the volume.
    for (int step = 0; step < 400; ++step) pump->onTriggerStay(busSide);
    // From 0.78 the missing 0.22 takes about 55 steps, so some 345 of the 400 calls arrive after
    // the gauge is full. They must change nothing: a second payment would show as 400 in the cash
    // check below.
    EXPECT_TRUE(shown("Complete"));
    EXPECT_TRUE(busKinematic());
    EXPECT_FALSE(shown("FuelGauge"));
    EXPECT_EQ(cashAfter(), 200);
    EXPECT_EQ(store().GetInt("LevelCompleted"), 9);
}

// With 0.1 in the gauge the loss of 0.2 would give -0.1; the result has to stop at 0 instead of
// going below it.
TEST_F(ObjectivesTest, LeavingThePumpNearlyEmptyStopsAtZero) {
    extra = [this](Scene& s) {
        auto* g = object(s, "Pump")->addComponent<gasfill>();
        g->game = object(s, "FuelGauge", false);
        g->img = g->game->addComponent<Image>();
        g->img->setFillAmount(0.1f);
    };
    load(8);
    auto* pump = find("Pump")->getComponent<gasfill>();
    pump->onTriggerExit(busCollider());
    EXPECT_EQ(pump->img->fillAmount(), 0);
    pump->onTriggerExit(collider("Car", "Vehicle"));
    EXPECT_EQ(pump->img->fillAmount(), 0);
}

// Each end script answers to a different visitor: Terminus to the bus, Destination to an escort
// vehicle tagged Enemy, Debug to a collider tagged EndPoint. The wrong visitors go first, while
// nothing is complete, so a false reaction would be seen.
TEST_F(ObjectivesTest, EndMarkersCompleteOnTheirOwnTagOnly) {
    extra = [this](Scene& s) {
        auto* l13 = object(s, "EscortStart")->addComponent<Level13>();
        l13->Enemy = vehicle(s, "Escort1", true);
        l13->Enemy1 = vehicle(s, "Escort2", true);
        auto* dest = object(s, "Destination")->addComponent<endpointLevel13>();
        dest->gm = gm;
        // Destination reaches the escorts through the start script, so entering with Escort1 alone
        // can stop both.
        dest->l13 = l13;
        object(s, "Terminus")->addComponent<EndPointLevel3>();
        object(s, "Debug")->addComponent<OntriggerPoints>();
    };
    load(1);
    auto* terminus = find("Terminus")->getComponent<EndPointLevel3>();
    terminus->onTriggerEnter(collider("Car", "Vehicle"));
    find("Destination")->getComponent<endpointLevel13>()->onTriggerEnter(busCollider());
    EXPECT_FALSE(shown("Complete"));
    find("Debug")->getComponent<OntriggerPoints>()->onTriggerEnter(busCollider());
    EXPECT_FALSE(app.log().contains("collided"));
    find("Debug")->getComponent<OntriggerPoints>()->onTriggerEnter(collider("Marker", "EndPoint"));
    EXPECT_TRUE(app.log().contains("collided"));

    find("Destination")
        ->getComponent<endpointLevel13>()
        ->onTriggerEnter(*find("Escort1")->getComponent<Collider>());
    EXPECT_TRUE(shown("Complete"));
    EXPECT_FALSE(moving("Escort1"));
    EXPECT_FALSE(moving("Escort2"));
    EXPECT_EQ(AudioListener::volume, 0);

    // The level is already complete, so the bus's arrival is tested in a reloaded scene where
    // Complete is hidden again.
    load(1);
    find("Terminus")->getComponent<EndPointLevel3>()->onTriggerEnter(busCollider());
    EXPECT_TRUE(shown("Complete"));
    EXPECT_TRUE(busKinematic());
}

TEST_F(ObjectivesTest, TheRaceStartHoldsTheBusAndAWinHidesTheRivals) {
    extra = [this](Scene& s) {
        markers(s);
        SceneObject* barrier = object(s, "Barrier");
        SceneObject* rival = vehicle(s, "Rival");
        SceneObject* cut = object(s, "RaceCutscene", false);
        auto* race = cut->addComponent<cutscene11>();
        race->enemy.push_back(rival);
        auto* start = object(s, "RaceStart")->addComponent<Level_11>();
        start->StartPoint = startMarker;
        start->endPoint = endMarker;
        start->cutscene = cut;
        start->cubebarrer = barrier;
        auto* finish = object(s, "Finish")->addComponent<endPointLevel11>();
        finish->l11 = race;
        finish->enmy.push_back(rival);
    };
    load(7);
    // The cutscene here has no clip: its opening stops early, which the race start does not mind.
    find("RaceStart")->getComponent<Level_11>()->onTriggerEnter(busCollider());
    EXPECT_TRUE(shown("RaceCutscene"));
    EXPECT_TRUE(shown("EndMarker"));
    EXPECT_FALSE(shown("StartMarker"));
    EXPECT_FALSE(shown("Barrier"));
    EXPECT_TRUE(busKinematic());
    // The race start has left the bus held. Freeing it by hand makes the last kinematic check
    // prove that the finish holds it, instead of seeing the hold from the start.
    bus().getComponent<RigidBody>()->setKinematic(false);
    find("Finish")->getComponent<endPointLevel11>()->onTriggerEnter(busCollider());
    EXPECT_TRUE(shown("Complete"));
    EXPECT_FALSE(shown("Rival"));
    EXPECT_TRUE(busKinematic());
    EXPECT_FALSE(shown("Fail"));
}

}  // namespace
}  // namespace pv::test
