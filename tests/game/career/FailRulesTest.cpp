// Every way a career level fails, with the effects of each, and the pedestrian reactions that do
// not fail it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animation.h"
#include "engine/ui/Image.h"
#include "game/career/CivilHit.h"
#include "game/career/CountdownScript.h"
#include "game/career/EnemyCatch.h"
#include "game/career/Level13.h"
#include "game/career/WaterFail.h"
#include "game/career/cutscene11.h"
#include "game/career/destroyman.h"
#include "game/career/distanceFail.h"
#include "game/career/endPointLevel11.h"
#include "game/career/endpointLevel04.h"
#include "game/career/prisonerend.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

// Builds small career scenes and trips the losing rules one at a time, then reads the outcome from
// the panels, the bus, the listener volume, the countdown flag and the attempt record. A test
// stores a scene builder in extra, calls load, and then either calls a handler directly or moves
// an object and steps the app. The order matters: restart replaces the app, so it comes first,
// then extra, then load. Later tests check tags that must be ignored and pedestrians whose fall
// leaves the level running.
class FailRulesTest : public CareerTest {
  protected:
    // A vehicle with a route (moving) and a body.
    SceneObject* vehicle(Scene& s, const std::string& name, const std::string& tag) {
        SceneObject* v = object(s, name, true, tag);
        v->addComponent<RigidBody>()->setKinematic(true);
        v->addComponent<BoxCollider>();
        v->addComponent<WaypointFollower>();
        return v;
    }
    bool moving(const std::string& name) { return find(name)->getComponent<WaypointFollower>()->enabled(); }
    // The two escorted vans of level 5 and the distance rule on the second.
    distanceFail* escort(Scene& s) {
        SceneObject* e1 = vehicle(s, "Escort1", "Enemy");
        SceneObject* e2 = vehicle(s, "Escort2", "Enemy");
        auto* l13 = object(s, "EscortStart")->addComponent<Level13>();
        l13->Enemy = e1;
        l13->Enemy1 = e2;
        // The rule sits on Escort2 and also watches it, while its l13 link leads to both vans,
        // which is how a lost Escort2 can stop Escort1 as well. The rule is returned so that a
        // caller can switch it off before the first step.
        auto* rule = e2->addComponent<distanceFail>();
        rule->object2 = e2;
        rule->gm = gm;
        rule->l13 = l13;
        return rule;
    }
    // The race of level 7: one rival and the finish gate.
    void race(Scene& s) {
        SceneObject* rival = vehicle(s, "Rival", "Enemy");
        auto* race = object(s, "RaceCutscene", false)->addComponent<cutscene11>();
        race->enemy.push_back(rival);
        // The gate has the rival in its own list and reaches the cutscene through l11, whose
        // object starts inactive.
        auto* finish = object(s, "Finish")->addComponent<endPointLevel11>();
        finish->l11 = race;
        finish->enmy.push_back(rival);
    }
    // A new attempt in a new game, for the next case of a table.
    void restart() {
        HeadlessApp next;
        // After the swap, next holds the old app, which lives until this function returns, while
        // SetUp prepares the new one. Pointers into the old scene are dead afterwards, so callers
        // look objects up again after load.
        std::swap(app, next);
        SetUp();
    }
};

// One row of the failure table: trip has to lose the attempt by itself, and the other fields say
// what must be seen afterwards.
struct FailCase {
    const char* rule;
    std::function<void(FailRulesTest&)> trip;
    bool hudShown, busFrozen, muted;
    const char* reason;
};

// Each row gets the same level 1 scene with the rules of all rows in it. Two rows share the reason
// ThiefGotAway but differ in freezing and muting, so the reason alone does not tell the effects.
TEST_F(FailRulesTest, EachRuleShowsTheFailPanelWithItsOwnSideEffects) {
    const FailCase cases[] = {
        {"countdown",
         [](FailRulesTest& t) {
             t.countdown->timer = 1;
             // The fill is 0.0001 short of full with a timer of 1, so a single step is enough to
             // use up the time.
             t.countdown->img->setFillAmount(0.9999f);
             t.app.step();
         },
         true, true, true, FailReason::TimeUp},
        {"WaterFail",
         [](FailRulesTest& t) {
             t.find("Water")->getComponent<WaterFail>()->onTriggerEnter(t.busCollider());
         },
         false, true, true, FailReason::River},
        {"distanceFail",
         [](FailRulesTest& t) {
             // The van is placed before the rule is switched on, so the first distance the rule
             // sees is 50.01, just past the limit of 50.
             t.find("Escort2")->transform().setPosition(t.bus().transform().position() +
                                                        Vector3(0, 0, 50.01f));
             t.find("Escort2")->getComponent<distanceFail>()->setEnabled(true);
             t.app.step();
         },
         true, false, false, FailReason::EscortLost},
        {"EnemyCatch",
         [](FailRulesTest& t) {
             t.find("Thief")->getComponent<EnemyCatch>()->onTriggerEnter(t.collider("Hideout", "Enemy"));
         },
         true, true, true, FailReason::ThiefGotAway},
        {"endPointLevel11",
         [](FailRulesTest& t) {
             t.find("Finish")->getComponent<endPointLevel11>()->onTriggerEnter(
                 *t.find("Rival")->getComponent<Collider>());
         },
         true, true, true, FailReason::RivalFirst},
        {"endpointLevel04",
         [](FailRulesTest& t) {
             t.find("Getaway")->getComponent<endpointLevel04>()->onTriggerEnter(
                 *t.find("Thief")->getComponent<Collider>());
         },
         true, false, false, FailReason::ThiefGotAway},
        {"prisonerend",
         [](FailRulesTest& t) {
             t.find("Escape")->getComponent<prisonerend>()->onTriggerEnter(t.collider("Van", "StartPoint"));
         },
         true, false, false, FailReason::PrisonerEscaped},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.rule);
        restart();
        extra = [this](Scene& s) {
            object(s, "Water")->addComponent<WaterFail>();
            // Built switched off: an active distance rule would run in every row and could end an
            // attempt before the row's own trip. The distanceFail row switches it on.
            escort(s)->setEnabled(false);
            SceneObject* thief = vehicle(s, "Thief", "Enemy");
            auto* catcher = thief->addComponent<EnemyCatch>();
            catcher->FailPanel = gm->FailPanel;
            catcher->abc = object(s, "StrengthBar", false);
            catcher->imge = catcher->abc->addComponent<Image>();
            object(s, "Getaway")->addComponent<endpointLevel04>()->gm = gm;
            object(s, "Escape")->addComponent<prisonerend>()->gm = gm;
            race(s);
        };
        load(1);
        // Closing the instructions shows the HUD and controls and starts the countdown. Without it
        // the checks for hidden controls and a stopped countdown would pass with no rule at work.
        gm->Instruction_Next();
        app.step();
        c.trip(*this);
        EXPECT_TRUE(shown("Fail"));
        EXPECT_EQ(shown("HUD"), c.hudShown);
        EXPECT_FALSE(shown("Controls")) << "no device drives the bus behind the fail panel";
        EXPECT_EQ(busKinematic(), c.busFrozen);
        EXPECT_EQ(AudioListener::volume == 0, c.muted);
        EXPECT_EQ(app.engine().time().timeScale, 1) << "no rule changes the time scale";
        EXPECT_FALSE(CountdownScript::canCount) << "the attempt is over: the countdown stops";
        EXPECT_TRUE(gm->attempt().failed());
        EXPECT_EQ(gm->attempt().failReason(), c.reason);
    }
}

TEST_F(FailRulesTest, RuleSpecificStopsAndTheRaceLossLogLine) {
    extra = [this](Scene& s) { escort(s); };
    load(5);
    // 80 is well past the limit of 50. Escort1 is not moved, yet both vans must stop.
    find("Escort2")->transform().setPosition(bus().transform().position() + Vector3(0, 0, 80));
    app.step();
    EXPECT_FALSE(moving("Escort1"));
    EXPECT_FALSE(moving("Escort2"));
    // The race is lost in an attempt of its own: this one has already ended.
    restart();
    extra = [this](Scene& s) { race(s); };
    load(7);
    find("Finish")->getComponent<endPointLevel11>()->onTriggerEnter(*find("Rival")->getComponent<Collider>());
    EXPECT_FALSE(moving("Rival"));
    EXPECT_TRUE(app.log().contains("123"));
}

// Pins the comparison as strictly greater than 50: 49 and 50 keep the level going, 50.01 ends it.
TEST_F(FailRulesTest, EscortRuleHoldsAtFiftyAndFailsJustPastIt) {
    struct Case {
        float distance;
        bool fails;
    };
    for (Case c : {Case{49.0f, false}, Case{50.0f, false}, Case{50.01f, true}}) {
        SCOPED_TRACE(c.distance);
        restart();
        extra = [this](Scene& s) {
            escort(s);
        };
        load(5);
        // A moving van would change the distance during the step and spoil the exact boundary. As
        // this follower is off in all three cases, the check below looks at Escort1 instead.
        find("Escort2")->getComponent<WaypointFollower>()->setEnabled(false);
        find("Escort2")->transform().setPosition(bus().transform().position() + Vector3(c.distance, 0, 0));
        app.step();
        EXPECT_EQ(shown("Fail"), c.fails);
        EXPECT_EQ(moving("Escort1"), !c.fails);
    }
}

TEST_F(FailRulesTest, TagsOtherThanTheRulesOwnDoNothing) {
    extra = [this](Scene& s) {
        object(s, "Water")->addComponent<WaterFail>();
        object(s, "Getaway")->addComponent<endpointLevel04>()->gm = gm;
        object(s, "Escape")->addComponent<prisonerend>()->gm = gm;
    };
    load(1);
    Collider& traffic = collider("Car", "Vehicle");
    // The bus goes to the Getaway and Escape triggers but not to the water, where it would lose
    // the level.
    Collider& bus = busCollider();
    find("Water")->getComponent<WaterFail>()->onTriggerEnter(traffic);
    find("Getaway")->getComponent<endpointLevel04>()->onTriggerEnter(bus);
    find("Escape")->getComponent<prisonerend>()->onTriggerEnter(bus);
    find("Escape")->getComponent<prisonerend>()->onTriggerEnter(traffic);
    EXPECT_FALSE(shown("Fail"));
    EXPECT_FALSE(busKinematic());
}

TEST_F(FailRulesTest, AKnockedDownPedestrianStopsButTheLevelGoesOn) {
    extra = [this](Scene& s) {
        // The follower is on the parent while the collider and the tag are on the child, so a hit
        // on Man has to reach up to Walker to stop the walk.
        SceneObject* walker = object(s, "Walker");
        walker->addComponent<WaypointFollower>();
        SceneObject* man = object(s, "Man", true, "Man", walker);
        man->addComponent<BoxCollider>()->isTrigger = true;
        man->addComponent<Animation>();
        auto* hit = object(s, "Bumper")->addComponent<CivilHit>();
        hit->hitsound = object(s, "Thud")->addComponent<AudioSource>();
        hit->hitsound->playOnAwake = false;
    };
    load(1);
    SceneObject* man = find("Walker/Man");
    find("Bumper")->getComponent<CivilHit>()->onTriggerEnter(*man->getComponent<Collider>());
    EXPECT_FALSE(man->getComponent<Collider>()->enabled());
    EXPECT_FALSE(man->getComponent<Animation>()->enabled());
    EXPECT_FALSE(find("Walker")->getComponent<WaypointFollower>()->enabled());
    EXPECT_FALSE(shown("Fail"));

    // Any other tag is ignored.
    Collider& car = collider("Car", "Vehicle");
    find("Bumper")->getComponent<CivilHit>()->onTriggerEnter(car);
    EXPECT_TRUE(car.enabled());
}

TEST_F(FailRulesTest, AManHitByTheBusFallsAndIsRemovedFourSecondsLater) {
    auto fall = std::make_shared<AnimationClip>();
    fall->name = "Fall";
    fall->length = 1;
    extra = [this, fall](Scene& s) {
        SceneObject* group = object(s, "Crossing");
        // The man is a child of Crossing because the rule removes the whole group: the test looks
        // for Crossing, not for the man.
        SceneObject* man = object(s, "Man", true, "Man", group);
        man->addComponent<RigidBody>()->useGravity = false;
        man->addComponent<Animation>();
        man->addComponent<WaypointFollower>();
        auto* rule = man->addComponent<destroyman>();
        rule->anim2 = fall;
        rule->hitsound = man->addComponent<AudioSource>();
        rule->hitsound->playOnAwake = false;
    };
    load(1);
    SceneObject* man = find("Crossing/Man");
    Collision hit = collisionWith(bus());
    man->getComponent<destroyman>()->onCollisionEnter(hit);
    auto* rule = man->getComponent<destroyman>();
    ASSERT_TRUE(rule->anim1);
    EXPECT_EQ(rule->anim1->clip, fall);
    EXPECT_TRUE(rule->anim1->isPlaying());
    EXPECT_FALSE(man->getComponent<WaypointFollower>()->enabled());
    // 3.9 and then 0.2 more seconds give 4.1, which brackets the removal at four seconds. After it
    // man and rule point to removed objects, so the test goes by name.
    app.run(3.9);
    EXPECT_NE(find("Crossing"), nullptr);
    app.run(0.2);
    EXPECT_EQ(find("Crossing"), nullptr);
    EXPECT_FALSE(shown("Fail"));
}

}  // namespace
}  // namespace pv::test
