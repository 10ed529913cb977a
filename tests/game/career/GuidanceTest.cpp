// Guidance aids: the direction arrow, the arrow-off trigger, the distance readout and the two
// proximity switches.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/career/ArrowDirection.h"
#include "game/career/Object_ON_OFF.h"
#include "game/career/finddistance.h"
#include "game/career/my_displaydistance.h"
#include "game/career/trgr.h"
#include "tests/game/career/CareerFixture.h"

namespace pv::test {
namespace {

using GuidanceTest = CareerTest;

// The text drops the fraction instead of rounding: 99.99 gives 99m, not 100m. The label then shows
// that the component picks the float up from the store during a frame, and that a missing value
// reads as 0m.
TEST_F(GuidanceTest, DistanceReadsWholeMetres) {
    struct Case {
        float stored;
        const char* text;
    };
    for (Case c : {Case{123.9f, "123m"}, Case{99.99f, "99m"}, Case{0.4f, "0m"}, Case{0, "0m"}}) {
        EXPECT_EQ(my_displaydistance::format(c.stored), c.text) << c.stored;
    }
    extra = [this](Scene& s) {
        SceneObject* label = object(s, "Distance");
        label->addComponent<Text>();
        label->addComponent<my_displaydistance>();
    };
    load(1);
    EXPECT_EQ(find("Distance")->getComponent<Text>()->text, "0m") << "nothing stored yet";
    store().SetFloat("Maonnisiri", 250.7f);
    app.step();
    EXPECT_EQ(find("Distance")->getComponent<Text>()->text, "250m");
}

TEST_F(GuidanceTest, ProximitySwitchesShowUpToTheirRadiusInclusive) {
    struct Case {
        float distance;
        bool fixedShown, radiusShown;
    };
    // finddistance: 30; Object_ON_OFF: its clearDistance, 40 as created.
    const Case cases[] = {
        {29, true, true}, {30, true, true}, {30.01f, false, true}, {40, false, true}, {40.01f, false, false}};
    // GoogleTest calls SetUp once per test, so each distance swaps in a new engine and calls SetUp
    // by hand. The previous engine lands in fresh and is destroyed at the end of the iteration, so
    // no switch state carries over.
    for (Case c : cases) {
        SCOPED_TRACE(c.distance);
        HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        extra = [this](Scene& s) {
            SceneObject* a = object(s, "Waving");
            SceneObject* b = object(s, "Sign");
            object(s, "SwitchA")->addComponent<finddistance>()->man = a;
            object(s, "SwitchB")->addComponent<Object_ON_OFF>()->myBody = b;
        };
        load(1);
        // The offset starts from the bus's position after loading, so it is the distance to the
        // bus itself. 30.01 must hide Waving but keep Sign, whose radius is 40.
        Vector3 at = bus().transform().position() + Vector3(0, 0, c.distance);
        find("Waving")->transform().setPosition(at);
        find("Sign")->transform().setPosition(at);
        app.step();
        EXPECT_EQ(find("Waving")->activeSelf(), c.fixedShown);
        EXPECT_EQ(find("Sign")->activeSelf(), c.radiusShown);
        EXPECT_FLOAT_EQ(find("SwitchB")->getComponent<Object_ON_OFF>()->clearDistance, 40);
    }
}

// Both markers share the StartPoint tag, so what tells them apart is being active. Stop lies along
// z and Terminus along x, which lets a single component of forward show the target; 0.99 allows
// about 8 degrees of error.
TEST_F(GuidanceTest, ArrowFollowsTheActiveStartPointAndHoldsWithoutOne) {
    extra = [this](Scene& s) {
        object(s, "Arrow")->addComponent<ArrowDirection>();
        object(s, "Stop", true, "StartPoint")->transform().setPosition({0, 0, 100});
        object(s, "Terminus", false, "StartPoint")->transform().setPosition({100, 0, 0});
        // Arrow is looked up by path, so it has to be created before this line.
        object(s, "ArrowOff")->addComponent<trgr>()->arrow = s.findPath("Arrow");
    };
    load(1);
    Transform& arrow = find("Arrow")->transform();
    EXPECT_GT(arrow.forward().z, 0.99f);
    find("Stop")->setActive(false);
    app.step();
    EXPECT_GT(arrow.forward().z, 0.99f) << "no marker: the arrow holds still";
    find("Terminus")->setActive(true);
    app.step();
    EXPECT_GT(arrow.forward().x, 0.99f);
    find("ArrowOff")->getComponent<trgr>()->onTriggerEnter(collider("Car", "Vehicle"));
    EXPECT_TRUE(find("Arrow")->activeSelf());
    find("ArrowOff")->getComponent<trgr>()->onTriggerEnter(busCollider());
    EXPECT_FALSE(find("Arrow")->activeSelf());
}

}  // namespace
}  // namespace pv::test
