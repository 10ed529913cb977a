// The fire level (arrival, the flames going out, the end through the level manager), the second
// fire, boarding passengers who release the bus once, and the pick-up cutscene.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animation.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/career/ArrowDirection.h"
#include "game/career/CountdownScript.h"
#include "game/career/FireFighter.h"
#include "game/career/Level9.h"
#include "game/career/fallow.h"
#include "game/career/level12.h"
#include "game/career/level8script.h"
#include "game/career/pickupAmbulanceLevel.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

// Runs the fire level, the boarding script, a walking passenger and the pick-up cutscene by
// calling their trigger handlers and advancing the app by steps or seconds. fireLevel does no more
// than store a scene builder, so it must come before load, while arrive needs the loaded scene.
// Both fires share one water jet and the arrival script, which lets the tests put them out in
// either order and see when the level ends. Timed effects are checked shortly before and after
// their moment, such as 4.9 and 5.1 seconds.
class FireTest : public CareerTest {
  public:
    void fireLevel() {
        extra = [this](Scene& s) {
            auto* arrival = object(s, "FireArrival")->addComponent<Level9>();
            arrival->gm = gm;
            arrival->carControls = gm->vico_Canvas;
            // The names run against the slots: firecontrol1 gets the panel of bus 2 and
            // firecontrol3 that of bus 0. The arrival test expects bus 0 to open JetControls0,
            // which is firecontrol3.
            arrival->firecontrol1 = object(s, "JetControls2", false);
            arrival->firecontrol2 = object(s, "JetControls1", false);
            arrival->firecontrol3 = object(s, "JetControls0", false);
            arrival->stratpoint = object(s, "FireMarker", true, "StartPoint");
            SceneObject* pipe = object(s, "Jet", false, "WaterPipe");
            auto* water = pipe->addComponent<ParticleSystem>();
            auto* fire = object(s, "Fire")->addComponent<FireFighter>();
            for (auto* slot : {&fire->p, &fire->p1, &fire->p2}) {
                auto* flames = object(s, "Flames", true, "Untagged", fire->gameObject().transform().owner())
                                   ->addComponent<ParticleSystem>();
                flames->maxParticles = 100;
                *slot = flames;
            }
            fire->water = water;
            fire->gm = gm;
            fire->pipe = pipe;
            fire->lv = arrival;
            auto* second = object(s, "SmallFire")->addComponent<level12>();
            second->water = water;
            second->gm = gm;
            second->pipe = pipe;
            second->lv = arrival;
        };
    }
    FireFighter& fire() { return *find("Fire")->getComponent<FireFighter>(); }
    // The jet is built inactive, so it is switched on by hand after the bus arrives. That also
    // gives the later check for a hidden Jet something to prove.
    void arrive() {
        find("FireArrival")->getComponent<Level9>()->onTriggerEnter(busCollider());
        find("Jet")->setActive(true);
    }
};

// Traffic enters first and must change nothing, then the bus enters and exactly one panel may
// show. The instructions are closed beforehand so that the controls are visible and their hiding
// can be seen.
TEST_F(FireTest, ArrivalShowsTheJetControlsOfTheBusInUse) {
    struct Case {
        int bus;
        const char* controls;
    };
    for (Case c : {Case{0, "JetControls0"}, Case{1, "JetControls1"}, Case{2, "JetControls2"}}) {
        SCOPED_TRACE(c.bus);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        fireLevel();
        load(9, c.bus);
        gm->Instruction_Next();
        find("FireArrival")->getComponent<Level9>()->onTriggerEnter(collider("Car", "Vehicle"));
        EXPECT_TRUE(shown("Controls")) << "traffic does not arrive";
        find("FireArrival")->getComponent<Level9>()->onTriggerEnter(busCollider());
        for (const char* panel : {"JetControls0", "JetControls1", "JetControls2"})
            EXPECT_EQ(shown(panel), std::string(panel) == c.controls) << panel;
        EXPECT_FALSE(shown("Controls"));
        EXPECT_FALSE(shown("FireMarker"));
        EXPECT_FALSE(ArrowDirection::Check);
    }
}

// A single touch of water is enough: it starts a five-second wait that ends without more spraying.
// The building is checked first, then the small fire, which has its own wait.
TEST_F(FireTest, OneStepOfWaterPutsAFireOutFiveSecondsLater) {
    fireLevel();
    load(9, 0, 9);
    gm->Instruction_Next();
    arrive();
    Collider& jet = *find("Jet")->addComponent<BoxCollider>();
    fire().onTriggerStay(jet);  // one physics step of water
    EXPECT_EQ(fire().p->maxParticles, 99);
    app.run(4.9);
    EXPECT_TRUE(fire().p->emissionEnabled);
    app.run(0.2);
    for (auto* flames : {fire().p.get(), fire().p1.get(), fire().p2.get()})
        EXPECT_FALSE(flames->emissionEnabled);
    auto* second = find("SmallFire")->getComponent<level12>();
    // Six seconds is longer than the wait, so a bus that counted as water would have put the fire
    // out by then.
    second->onTriggerStay(busCollider());
    app.run(6);
    EXPECT_FALSE(second->out()) << "only the water counts";
    second->onTriggerStay(jet);
    app.run(4.9);
    EXPECT_FALSE(second->out());
    app.run(0.2);
    EXPECT_TRUE(second->out());
}

// The level ends when every fire is out, in whichever order they are put out, and only then;
// it ends through the level manager, once.
TEST_F(FireTest, TheLevelEndsWhenEveryFireIsOut) {
    struct Case {
        const char* name;
        bool building, car;  // which fires get water
        bool carFirst;
    };
    const Case cases[] = {
        {"the building alone", true, false, false},
        {"the car alone", false, true, false},
        {"the building, then the car", true, true, false},
        {"the car, then the building", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        fireLevel();
        // Starting from 0 makes the reward readable as 200 for a finished level and 0 otherwise.
        store().SetInt("Cash", 0);
        load(9, 0, 9);
        gm->Instruction_Next();
        arrive();
        Collider& jet = *find("Jet")->addComponent<BoxCollider>();
        auto* car = find("SmallFire")->getComponent<level12>();
        auto spray = [&](bool building) {
            for (int step = 0; step < 50; ++step) {  // a second of spraying
                if (building)
                    fire().onTriggerStay(jet);
                else
                    car->onTriggerStay(jet);
                app.step();
            }
        };
        if (c.car && c.carFirst) spray(false);
        if (c.building) spray(true);
        if (c.car && !c.carFirst) spray(false);
        // The last fire had its first water a second ago, so after this run it has waited about
        // six seconds, past the five it needs.
        app.run(5);
        EXPECT_EQ(fire().out(), c.building);
        EXPECT_EQ(car->out(), c.car);
        app.run(3);
        bool allOut = c.building && c.car;
        EXPECT_EQ(shown("Complete"), allOut);
        EXPECT_EQ(gm->attempt().completed(), allOut);
        EXPECT_EQ(store().GetInt("Cash"), allOut ? 200 : 0);
        if (!allOut) continue;
        EXPECT_FALSE(shown("Jet"));
        EXPECT_FALSE(fire().water->emissionEnabled);
        EXPECT_FALSE(shown("JetControls0"));
        EXPECT_FALSE(shown("HUD"));
        EXPECT_FALSE(shown("Controls")) << "the driving controls do not stand over the complete panel";
        EXPECT_EQ(AudioListener::volume, 0);
        EXPECT_EQ(store().GetInt("LevelCompleted"), 10);
        EXPECT_FALSE(CountdownScript::canCount);
        // Forces the countdown back on, nearly full, which in an open attempt would fail the level
        // within the second. The bus check below covers the freeze that a time-up failure brings.
        CountdownScript::canCount = true;
        countdown->timer = 1;
        countdown->img->setFillAmount(0.999f);
        app.run(1);
        EXPECT_FALSE(shown("Fail")) << "a finished fire level cannot fail behind its complete panel";
        EXPECT_FALSE(busKinematic());
    }
}

TEST_F(FireTest, TheArrowKeepsItsTargetAfterArrivalUntilTheNextAttempt) {
    fireLevel();
    // A copy is needed: a builder that called extra itself would call itself again without end.
    auto addArrow = extra;
    extra = [this, addArrow](Scene& s) {
        addArrow(s);
        object(s, "Arrow")->addComponent<ArrowDirection>();
        object(s, "LaterMarker", false, "StartPoint")->transform().setPosition({0, 0, -100});
    };
    load(9);
    find("FireMarker")->transform().setPosition({100, 0, 0});
    app.step();
    auto* arrow = find("Arrow")->getComponent<ArrowDirection>();
    EXPECT_EQ(arrow->target.get(), &find("FireMarker")->transform());
    find("FireArrival")->getComponent<Level9>()->onTriggerEnter(busCollider());
    // The later marker carries the same tag and is now active while FireMarker is hidden, so an
    // arrow still searching could switch to it.
    find("LaterMarker")->setActive(true);
    app.step();
    EXPECT_EQ(arrow->target.get(), &find("FireMarker")->transform());
    // FireMarker was moved to x 100 and LaterMarker lies at z -100, so a forward x above 0.99
    // means the arrow still points at the old target.
    EXPECT_GT(find("Arrow")->transform().forward().x, 0.99f);
    gm->Restart();
    // Restart reloads the scene with the next step, so arrow must not be used after it.
    app.step();
    EXPECT_TRUE(ArrowDirection::Check) << "a new attempt follows markers again";
}

using BoardingTest = CareerTest;

// Follows one stop from the hold to the release. Entering hides the traffic and the controls and
// freezes the bus; the first passenger to vanish undoes that, and later ones must not repeat it.
TEST_F(BoardingTest, TheFirstPassengerAtTheDoorReleasesTheBusOnce) {
    extra = [this](Scene& s) {
        SceneObject* stop = object(s, "Stop");
        auto* boarding = stop->addComponent<level8script>();
        boarding->StartPoint = object(s, "StopMarker", true, "StartPoint");
        boarding->EndPoint = object(s, "EndMarker", false, "StartPoint");
        boarding->mobiledrag = object(s, "LookPad");
        for (int i = 0; i < 3; ++i) {
            SceneObject* p = object(s, "Passenger" + std::to_string(i));
            p->transform().setPosition({2.0f + 2.0f * float(i), 0, 0});
            // Walk and animation start switched off, so the checks below can show that the bus's
            // arrival sets the first passenger going.
            p->addComponent<Animation>()->setEnabled(false);
            p->addComponent<fallow>()->setEnabled(false);
            boarding->man.push_back(p);
        }
        object(s, "Traffic1", true, "Vehicle");
        object(s, "Traffic2", true, "Vehicle");
    };
    load(2);
    gm->Instruction_Next();
    auto* boarding = find("Stop")->getComponent<level8script>();
    boarding->onTriggerEnter(busCollider());
    EXPECT_TRUE(busKinematic());
    EXPECT_FALSE(shown("HUD"));
    EXPECT_FALSE(shown("Controls"));
    EXPECT_FALSE(shown("LookPad"));
    EXPECT_FALSE(shown("Traffic1"));
    EXPECT_FALSE(shown("Traffic2"));
    EXPECT_EQ(boarding->cars.length(), 2);
    EXPECT_TRUE(find("Passenger0")->getComponent<fallow>()->enabled());
    EXPECT_TRUE(find("Passenger0")->getComponent<Animation>()->enabled());
    // Made after the bus entered, so it is not in the list of two cars that the script collected.
    SceneObject* lateCar = app.engine().createObject("LateCar");
    lateCar->tag = "Vehicle";

    // The first reaches the door.
    app.engine().destroy(find("Passenger0"));
    app.step(2);
    EXPECT_FALSE(boarding->b);
    EXPECT_FALSE(busKinematic());
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(shown("LookPad"));
    EXPECT_TRUE(shown("Traffic1"));
    EXPECT_TRUE(shown("EndMarker"));
    EXPECT_FALSE(shown("StopMarker"));
    EXPECT_TRUE(lateCar->activeSelf()) << "a car that came later is left alone";

    // Later arrivals undo nothing: a pause stays a pause.
    gm->onPause();
    app.engine().destroy(find("Passenger1"));
    // If the release ran again here it would show the controls over the pause panel.
    app.step(2);
    EXPECT_TRUE(shown("Pause"));
    EXPECT_FALSE(shown("Controls"));
}

TEST_F(BoardingTest, APassengerWalksToTheDoorAtTwoCentimetresAFrameAndBoards) {
    extra = [this](Scene& s) {
        SceneObject* door = object(s, "Door", true, "HandleTrigger");
        door->transform().setPosition({0, 0, 3});
        SceneObject* p = object(s, "Passenger");
        p->addComponent<fallow>();
    };
    load(2);
    SceneObject* p = find("Passenger");
    // With the loading frame, 51 steps of 0.02 give 1.02. After the pause 50 more make 101 steps,
    // or 2.02, though the time scale is 0 by then.
    app.step(50);
    EXPECT_NEAR(p->transform().position().z, 1.02f, 1e-3f);  // 51 frames with the loading one
    gm->onPause();
    app.step(50);
    EXPECT_NEAR(p->transform().position().z, 2.02f, 1e-3f) << "a step per frame, paused or not";
    p->getComponent<fallow>()->onTriggerEnter(collider("Car", "Vehicle"));
    app.step();
    ASSERT_NE(find("Passenger"), nullptr);
    // The door's tag ends the walk: the passenger is gone after the next step, and p must not be
    // used again.
    p->getComponent<fallow>()->onTriggerEnter(collider("DoorTrigger", "HandleTrigger"));
    app.step();
    EXPECT_EQ(find("Passenger"), nullptr);
}

// The clip's length sets the timing: with 4 seconds the end marker is still hidden at 3.9 and
// shown at 4.1. At the end the HUD, controls and traffic return but the bus stays kinematic,
// unlike at the boarding stop, where the release frees it.
TEST_F(BoardingTest, ThePickUpCutsceneHoldsTheBusAndShowsTheEndAfterItsClip) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Ambulance";
    clip->length = 4;
    extra = [this, clip](Scene& s) {
        auto* pick = object(s, "Bay")->addComponent<pickupAmbulanceLevel>();
        pick->gm = gm;
        pick->StartPoint = object(s, "BayMarker", true, "StartPoint");
        pick->EndPoint = object(s, "EndMarker", false, "StartPoint");
        pick->cutscene = object(s, "AmbulanceShot", false);
        pick->cam = object(s, "PlayerCam");
        pick->others = object(s, "Stretcher");
        pick->anim = clip;
        object(s, "Traffic1", true, "Vehicle");
    };
    load(3);
    gm->Instruction_Next();
    find("Bay")->getComponent<pickupAmbulanceLevel>()->onTriggerEnter(busCollider());
    EXPECT_TRUE(busKinematic());
    EXPECT_TRUE(shown("AmbulanceShot"));
    EXPECT_FALSE(shown("PlayerCam"));
    EXPECT_FALSE(shown("HUD"));
    EXPECT_FALSE(shown("Traffic1"));
    app.run(3.9);
    EXPECT_FALSE(shown("EndMarker"));
    app.run(0.2);
    EXPECT_TRUE(shown("EndMarker"));
    EXPECT_FALSE(shown("BayMarker"));
    EXPECT_FALSE(shown("AmbulanceShot"));
    EXPECT_FALSE(shown("Stretcher"));
    EXPECT_TRUE(shown("PlayerCam"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(shown("Traffic1"));
    EXPECT_TRUE(busKinematic()) << "the scene's own cutscene frees the bus";
}

}  // namespace
}  // namespace pv::test
