// One attempt at a career level ends once, on the real career scene: a level that has failed
// never pays, unlocks or completes, a completed one never fails, whichever script, delayed call or
// sequence comes later; no key or pad drives the bus behind a panel that ends or holds play; the
// fail panel says why; and the state a player expects of a new attempt (the gate count, the
// pick-up after a skipped cutscene, the controls after a pause at the fire) is the attempt's own.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Input.h"
#include "engine/ui/Text.h"
#include "game/career/EndPointLevel3.h"
#include "game/career/EnemyCatch.h"
#include "game/career/FireFighter.h"
#include "game/career/Level13.h"
#include "game/career/Level9.h"
#include "game/career/WaterFail.h"
#include "game/career/checkpoints.h"
#include "game/career/endPointLevel11.h"
#include "game/career/endpointLevel04.h"
#include "game/career/endpointLevel13.h"
#include "game/career/gasfill.h"
#include "game/career/level12.h"
#include "game/career/pickupAmbulanceLevel.h"
#include "game/career/prisonerend.h"
#include "game/core/Keys.h"
#include "packages/vehicle/BusController.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerScene.h"

namespace pv::test {
namespace {

class CareerAttempt : public CareerScene {
  public:
    SceneObject& bus() { return *app.engine().findWithTag("Player"); }
    Collider& colliderOf(SceneObject& o) {
        Collider* c = o.getComponent<Collider>();
        if (!c) c = o.getComponentInChildren<Collider>(true);
        EXPECT_NE(c, nullptr) << o.path();
        return *c;
    }
    Collider& colliderOf(const std::string& path) { return colliderOf(*find(path)); }
    Collider& busCollider() { return colliderOf(bus()); }
    // A new game at `level`, past its first second and its instructions.
    void newAttempt(int level) {
        HeadlessApp next;
        std::swap(app, next);
        load(level);
        app.run(1);
        start();
    }
    template <class T>
    T& script(const std::string& path) {
        SceneObject* o = find(path);
        T* t = o ? o->getComponent<T>() : nullptr;
        if (!t) throw std::runtime_error("no such script at " + path);
        return *t;
    }
    // A trigger script at `path` entered by `who`.
    template <class T>
    void enter(const std::string& path, Collider& who) {
        script<T>(path).onTriggerEnter(who);
    }
    // Runs the level's countdown out on the next frame.
    void timeUp() {
        CountdownScript* c = find(levelName(Keys::Level.get(store())))->getComponent<CountdownScript>();
        ASSERT_NE(c, nullptr);
        c->img->setFillAmount(0.99999f);
        app.step();
    }
    // The water jet's volume, as a collider to hand to the fires.
    Collider& jet() {
        find("Level09/WaterCannon/Jet")->setActive(true);
        return colliderOf("Level09/WaterCannon/Jet");
    }
    // The escort starts with both vans a little ahead of the bus.
    void escortStarts() {
        Vector3 at = bus().transform().position();
        find("Level05/Van1")->transform().setPosition(at + Vector3(0, 0, 32));
        find("Level05/Van2")->transform().setPosition(at + Vector3(0, 0, 20));
        enter<Level13>("Level05/EscortMarker", busCollider());
        app.step();
    }
    void arriveAtFire() { enter<Level9>("Level09/FireMarker", busCollider()); }
};

struct AttemptCase {
    const char* name;
    int level;
    std::function<void(CareerAttempt&)> end;    // ends the attempt
    std::function<void(CareerAttempt&)> later;  // a path that comes after the end
    bool failed;                                // how the attempt ended
};

TEST_F(CareerAttempt, AnAttemptEndsOnceWhateverComesAfterTheEnd) {
    const AttemptCase cases[] = {
        {"the countdown runs out at the pump, the gauge fills on", 8,
         [](CareerAttempt& t) {
             t.find("HUD/Fuel/Fill")->getComponent<Image>()->setFillAmount(0.9f);
             t.script<gasfill>("Level08/Pump").onTriggerStay(t.busCollider());
             t.timeUp();
         },
         [](CareerAttempt& t) {
             for (int i = 0; i < 120; ++i) {
                 t.script<gasfill>("Level08/Pump").onTriggerStay(t.busCollider());
                 t.app.step();
             }
         },
         true},
        {"the countdown runs out at the fire after the water reached both fires", 9,
         [](CareerAttempt& t) {
             t.arriveAtFire();
             t.script<FireFighter>("Level09/Fire").onTriggerStay(t.jet());
             t.script<level12>("Level09/CarFire").onTriggerStay(t.jet());
             t.timeUp();
         },
         [](CareerAttempt& t) {
             t.app.run(6);  // the flames' and the fires' delayed ends
             t.script<FireFighter>("Level09/Fire").onTriggerStay(t.busCollider());
             t.app.run(3);
         },
         true},
        {"the bus goes into the river, then reaches the end marker", 1,
         [](CareerAttempt& t) { t.enter<WaterFail>("City/River/WaterFail", t.busCollider()); },
         [](CareerAttempt& t) { t.enter<EndPointLevel3>("Level01/Terminus", t.busCollider()); },
         true},
        {"a rival wins the race, then the bus crosses the line", 7,
         [](CareerAttempt& t) {
             t.enter<endPointLevel11>("Level07/Finish", t.colliderOf("Level07/Rival0"));
         },
         [](CareerAttempt& t) { t.enter<endPointLevel11>("Level07/Finish", t.busCollider()); },
         true},
        {"the prisoner escapes, then the bus reaches the prison gate", 6,
         [](CareerAttempt& t) {
             t.enter<prisonerend>("Level06/TownExit", t.colliderOf("Level06/Runaway"));
         },
         [](CareerAttempt& t) { t.enter<EndPointLevel3>("Level06/PrisonGate", t.busCollider()); },
         true},
        {"the escort arrives, then the bus falls behind", 5,
         [](CareerAttempt& t) {
             t.escortStarts();
             t.enter<endpointLevel13>("Level05/FactoryYard", t.colliderOf("Level05/Van1"));
         },
         [](CareerAttempt& t) {
             t.find("Level05/Van2")->transform().setPosition(t.bus().transform().position() +
                                                           Vector3(0, 0, 120));
             t.app.step(3);
         },
         false},
        {"the thief is caught, then his car reaches the hideout", 4,
         [](CareerAttempt& t) {
             auto& thief = t.script<EnemyCatch>("Level04/Thief");
             for (int ram = 0; ram < 5; ++ram) {
                 Collision hit;
                 hit.gameObject = &t.bus();
                 thief.onCollisionEnter(hit);
             }
         },
         [](CareerAttempt& t) {
             t.enter<endpointLevel04>("Level04/Hideout", t.colliderOf("Level04/Thief"));
             t.enter<EnemyCatch>("Level04/Thief", t.colliderOf("Level04/Hideout"));
             t.timeUp();
         },
         false},
    };
    for (const AttemptCase& c : cases) {
        SCOPED_TRACE(c.name);
        newAttempt(c.level);
        app.step();
        c.end(*this);
        ASSERT_EQ(gm->attempt().failed(), c.failed);
        ASSERT_EQ(gm->attempt().completed(), !c.failed);
        c.later(*this);
        app.step();
        EXPECT_EQ(gm->attempt().failed(), c.failed) << "the attempt ended once";
        EXPECT_EQ(shown("Panels/Fail"), c.failed);
        EXPECT_EQ(shown("Panels/Complete"), !c.failed);
        EXPECT_EQ(store().GetInt("Cash"), c.failed ? 0 : 200);
        EXPECT_EQ(store().GetInt("LevelCompleted"), c.failed ? c.level : c.level + 1);
        EXPECT_FALSE(shown("vico_Canvas")) << "no driving controls over the panel";
    }
}

// While a panel that ends or holds play is up, the keyboard and the gamepad drive nothing: the
// panels cover the touch controls, and the keys must obey them too.
TEST_F(CareerAttempt, NoDeviceDrivesTheBusBehindAPanelThatEndsOrHoldsPlay) {
    struct Case {
        const char* name;
        int level;
        std::function<void(CareerAttempt&)> panel;
        const char* shownPanel;
    };
    const Case cases[] = {
        {"the prisoner escaped", 6,
         [](CareerAttempt& t) {
             t.enter<prisonerend>("Level06/TownExit", t.colliderOf("Level06/Runaway"));
         },
         "Panels/Fail"},
        {"the thief got away", 4,
         [](CareerAttempt& t) {
             t.enter<endpointLevel04>("Level04/Hideout", t.colliderOf("Level04/Thief"));
         },
         "Panels/Fail"},
        {"paused", 1, [](CareerAttempt& t) { t.gm->onPause(); }, "Panels/Pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newAttempt(c.level);
        app.run(0.5);
        c.panel(*this);
        ASSERT_TRUE(shown(c.shownPanel));
        Vector3 from = bus().transform().position();
        Input& in = app.engine().input();
        in.keyDown("up");
        in.setAxis("throttle", 1);
        in.setAxis("steer", 1);
        app.run(3);
        auto* controller = bus().getComponent<BusController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->busInput().throttle, 0) << "the bus got the throttle behind the panel";
        EXPECT_LT(Vector3::distance(bus().transform().position(), from), 0.5f);
        in.keyUp("up");
        in.setAxis("throttle", 0);
        in.setAxis("steer", 0);
    }
}

// Each way to fail puts its own line on the fail panel; the first failure keeps it.
TEST_F(CareerAttempt, TheFailPanelSaysWhy) {
    struct Case {
        int level;
        std::function<void(CareerAttempt&)> fail;
        const char* reason;
    };
    const Case cases[] = {
        {1, [](CareerAttempt& t) { t.timeUp(); }, "Time is up."},
        {1, [](CareerAttempt& t) { t.enter<WaterFail>("City/River/WaterFail", t.busCollider()); },
         "The bus went into the river."},
        {4,
         [](CareerAttempt& t) {
             t.enter<EnemyCatch>("Level04/Thief", t.colliderOf("Level04/Hideout"));
             t.timeUp();
         },
         "The thief got away."},
        {6,
         [](CareerAttempt& t) {
             t.enter<prisonerend>("Level06/TownExit", t.colliderOf("Level06/Runaway"));
         },
         "The prisoner escaped."},
        {7,
         [](CareerAttempt& t) {
             t.enter<endPointLevel11>("Level07/Finish", t.colliderOf("Level07/Rival1"));
         },
         "A rival finished first."},
        {5,
         [](CareerAttempt& t) {
             t.escortStarts();
             EXPECT_TRUE(t.shown("HUD/Escort")) << "the escort shows the distance to keep";
             t.find("Level05/Van2")->getComponent<WaypointFollower>()->setEnabled(false);
             t.find("Level05/Van2")->transform().setPosition(t.bus().transform().position() + Vector3(0, 0, 30));
             t.app.step();
             EXPECT_EQ(t.find("HUD/Escort/Value")->getComponent<Text>()->text, "30 m / 50 m");
             t.find("Level05/Van2")->transform().setPosition(t.bus().transform().position() + Vector3(0, 0, 51));
             t.app.step();
         },
         "The escort fell too far behind."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        newAttempt(c.level);
        app.step();
        c.fail(*this);
        ASSERT_TRUE(shown("Panels/Fail"));
        EXPECT_EQ(find("Panels/Fail/Card/Subtitle")->getComponent<Text>()->text, c.reason);
    }
}

// What a new attempt starts from, and what a pause or a skip leaves behind.
TEST_F(CareerAttempt, EachAttemptStartsFromTheStateAPlayerExpects) {
    // Leaving level 10 half way by the menu: the next attempt counts all the gates again.
    load(10);
    app.run(1);
    start();
    app.step();
    for (int gate = 1; gate <= 3; ++gate) {
        SceneObject* g = find("Level10/Gate" + std::to_string(gate));
        ASSERT_NE(g, nullptr);
        g->setActive(true);
        g->getComponent<checkpoints>()->onTriggerEnter(busCollider());
    }
    EXPECT_EQ(checkpoints::no, 3);
    gm->home();
    app.step(2);
    load(10);
    app.run(1);
    start();
    app.step();
    EXPECT_EQ(find("HUD/GateCount/Value")->getComponent<Text>()->text, "6");

    // A skipped pick-up cutscene shows the next marker at once, not when the clip would have ended.
    {
        HeadlessApp fresh;
        std::swap(app, fresh);
    }
    load(3);
    app.run(1);
    start();
    app.step();
    find("Level03/HospitalMarker")->setActive(true);
    enter<pickupAmbulanceLevel>("Level03/HospitalMarker", busCollider());
    app.run(1);
    ASSERT_TRUE(shown("Level03/AmbulanceCutscene"));
    find("Level03/AmbulanceCutscene/SkipCanvas/Skip")->getComponent<Button>()->click();
    app.step(2);
    EXPECT_TRUE(shown("Level03/Terminus")) << "the marker is there as soon as the cutscene is skipped";
    EXPECT_TRUE(shown("vico_Canvas"));
    EXPECT_FALSE(bus().getComponent<RigidBody>()->isKinematic());

    // A pause at the fire resumes to the water cannon's controls, not to the driving controls.
    {
        HeadlessApp fresh;
        std::swap(app, fresh);
    }
    load(9);
    app.run(1);
    start();
    app.step();
    arriveAtFire();
    ASSERT_TRUE(shown("FireControls/Bus0"));
    gm->onPause();
    app.step();
    gm->onResume();
    app.step();
    EXPECT_TRUE(shown("FireControls/Bus0"));
    EXPECT_FALSE(shown("vico_Canvas")) << "the driving controls stay away at the fire";
}

// The fire level's page names both fires: it ends when both are out, and only then.
TEST_F(CareerAttempt, TheFireLevelEndsWhenBothFiresItsPageNamesAreOut) {
    struct Case {
        const char* name;
        bool building, car;
    };
    for (Case c : {Case{"the car alone", false, true}, Case{"the building alone", true, false},
                   Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        newAttempt(9);
        app.step();
        EXPECT_NE(find("Panels/Instructions/Card/Page9/Body")->getComponent<Text>()->text.find("both fires"),
                  std::string::npos);
        arriveAtFire();
        for (int step = 0; step < 60; ++step) {
            if (c.building) script<FireFighter>("Level09/Fire").onTriggerStay(jet());
            if (c.car) script<level12>("Level09/CarFire").onTriggerStay(jet());
            app.step();
        }
        find("Level09/WaterCannon/Jet")->setActive(false);
        app.run(9);
        EXPECT_EQ(gm->attempt().completed(), c.building && c.car);
        EXPECT_EQ(store().GetInt("Cash"), c.building && c.car ? 200 : 0);
        EXPECT_FALSE(gm->attempt().failed());
    }
}

}  // namespace
}  // namespace pv::test
