// Traffic cars on real physics: what each of the three rays reacts to, braking by a fixed step a
// frame to a standstill, the instant return to cruising speed, and wheels that spin only while the
// car moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/TrafficAI.h"
#include "game/vehicle/Tyre_Rotate.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

// Sensor x offsets: ray A in the middle, B on the left, C on the right, all looking along +z.
constexpr float kSensorX[3] = {0, -0.75f, 0.75f};

class TrafficFixture : public ::testing::Test {
  protected:
    struct Post {
        std::string tag;
        int lane;
        float ahead = 5;
        bool withBody = true;
    };
    // A car at the origin heading for a point far up +z, its follower at `speed`, with the posts
    // standing from the first frame.
    void load(float speed, std::vector<Post> startPosts = {}) {
        app.loadBuilt("Traffic", [&](Scene& s) {
            for (const Post& p : startPosts) makePost(s.createObject("Post" + std::to_string(posts++)), p);
            SceneObject* goal = s.createObject("Goal");
            goal->transform().setPosition({0, 0, 500});
            SceneObject* car = s.createObject("Car");
            follower = car->addComponent<WaypointFollower>();
            follower->waypoints.push_back(Ref<Transform>(&goal->transform()));
            follower->speed = speed;
            ai = car->addComponent<TrafficAI>();
            ai->wm = follower;
            Ref<SceneObject>* sensors[3] = {&ai->car, &ai->car1, &ai->car2};
            for (int i = 0; i < 3; ++i) {
                SceneObject* sensor = s.createObject("Sensor" + std::to_string(i), car);
                sensor->transform().setLocalPosition({kSensorX[i], 0.6f, 2.5f});
                *sensors[i] = Ref<SceneObject>(sensor);
            }
            for (int i = 0; i < 4; ++i) {
                SceneObject* wheel = s.createObject("Wheel" + std::to_string(i), car);
                wheel->addComponent<Tyre_Rotate>();
                ai->tyres.push_back(Ref<SceneObject>(wheel));
            }
        });
    }
    // A thin post `ahead` metres in front of sensor `lane` (0 A, 1 B, 2 C) that only that ray meets.
    static void makePost(SceneObject* o, const Post& p) {
        o->tag = p.tag;
        o->transform().setPosition({kSensorX[p.lane], 0.6f, 2.5f + p.ahead});
        o->addComponent<BoxCollider>()->size = {0.3f, 2, 0.3f};
        if (p.withBody) o->addComponent<RigidBody>()->setKinematic(true);
    }
    SceneObject* post(const std::string& tag, int lane, float ahead = 5, bool withBody = true) {
        SceneObject* o = app.engine().createObject("Post" + std::to_string(posts++));
        makePost(o, {tag, lane, ahead, withBody});
        app.step();
        return o;
    }
    bool wheelsOn() const {
        bool all = true, none = true;
        for (size_t i = 0; i < ai->tyres.size(); ++i) {
            bool on = ai->tyres[long(i)]->getComponent<Tyre_Rotate>()->enabled();
            all = all && on;
            none = none && !on;
        }
        EXPECT_TRUE(all || none) << "the wheels switch together";
        return all;
    }

    HeadlessApp app;
    WaypointFollower* follower = nullptr;
    TrafficAI* ai = nullptr;
    int posts = 0;
};

struct RayCase {
    const char* what;
    const char* tag;
    int lane;
    bool brakes;
    int raysCast;  // rays cast on a frame with that obstacle
};

TEST_F(TrafficFixture, EachRayBrakesOnlyForItsTags) {
    const RayCase cases[] = {
        {"the bus on ray A", "Player", 0, true, 1},
        {"traffic on ray A", "Traffic", 0, true, 1},
        {"a car on ray A is not looked for there", "Car", 0, false, 1},
        {"a wall on ray A", "Untagged", 0, false, 1},
        {"the bus on ray B is not looked for there", "Player", 1, false, 2},
        {"a car on ray B", "Car", 1, true, 2},
        {"traffic on ray B", "Traffic", 1, true, 2},
        {"a car on ray C", "Car", 2, true, 3},
        {"traffic on ray C", "Traffic", 2, true, 3},
        {"the bus on ray C is not looked for there", "Player", 2, false, 3},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(2.5f, {{c.tag, c.lane}});
        app.step(4);
        EXPECT_EQ(ai->raysCast(), c.raysCast);
        if (c.brakes) {
            EXPECT_NEAR(follower->speed, 2.5f - 5 * TrafficAI::BrakeStep, 1e-4f);
            EXPECT_FALSE(wheelsOn());
        } else {
            // Nothing changes: the speed configured on the follower, the wheels as they were.
            EXPECT_FLOAT_EQ(follower->speed, 2.5f);
            EXPECT_TRUE(wheelsOn());
        }
    }
}

// Traffic the sensor is already inside, or nearly touching, is seen and stops the car at once;
// farther off the car brakes step by step.
TEST_F(TrafficFixture, TrafficOverlappingOrNearlyTouchingTheSensorStopsTheCarAtOnce) {
    struct Case {
        const char* what;
        float ahead;  // metres past sensor A
        float speedAfterOneFrame;
    };
    const Case cases[] = {
        {"the sensor inside the car ahead", 0, 0},
        {"the car ahead over the front, short of the sensor", -1.0f, 0},
        {"nearly touching", 0.8f, 0},
        {"two metres off: braking", 2.0f, 4 - TrafficAI::BrakeStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(4, {{"Traffic", 0, c.ahead}});  // its first frame
        EXPECT_EQ(ai->lastDecision(), TrafficAI::Decision::Brake);
        EXPECT_NEAR(follower->speed, c.speedAfterOneFrame, 1e-4f);
        EXPECT_FALSE(wheelsOn());
    }
}

TEST_F(TrafficFixture, BrakesToAStandstillForTheBusAndCruisesOnceItLeaves) {
    load(4);
    app.step();
    EXPECT_FLOAT_EQ(follower->speed, TrafficAI::CruiseSpeed);
    SceneObject* bus = post("Player", 0);  // one braking frame already
    app.step(25);
    EXPECT_NEAR(follower->speed, 0.1f, 1e-4f) << "26 steps of 0.15 from 4";
    app.step();
    EXPECT_EQ(follower->speed, 0.0f) << "the 27th step stops at 0, not below";
    app.step(10);
    EXPECT_EQ(follower->speed, 0.0f);
    EXPECT_FALSE(wheelsOn());
    Vector3 standing = app.engine().find("Car")->transform().position();
    app.step(5);
    EXPECT_EQ(app.engine().find("Car")->transform().position(), standing);

    bus->transform().setPosition({30, 0, -30});
    app.step();
    EXPECT_FLOAT_EQ(follower->speed, TrafficAI::CruiseSpeed) << "back at speed on the first clear frame";
    EXPECT_TRUE(wheelsOn());
}

TEST_F(TrafficFixture, AWallAheadHoldsWhateverTheCarWasDoing) {
    load(4);
    SceneObject* bus = post("Player", 0);
    app.step(9);  // braking: 10 steps so far
    float braking = follower->speed;
    ASSERT_NEAR(braking, 4 - 10 * TrafficAI::BrakeStep, 1e-4f);
    // The bus drives off and a wall stands in the same place: speed and wheels stay as they were.
    bus->transform().setPosition({30, 0, -30});
    post("Untagged", 0, 6, false);
    app.step(20);
    EXPECT_FLOAT_EQ(follower->speed, braking);
    EXPECT_FALSE(wheelsOn());
}

TEST_F(TrafficFixture, FarObstaclesAndOnesBehindAreNotSeen) {
    load(3);
    post("Player", 0, 10.5f);  // beyond the 10 m rays
    SceneObject* behind = app.engine().createObject("Behind");
    behind->tag = "Traffic";
    behind->transform().setPosition({0, 0.6f, -3});
    behind->addComponent<BoxCollider>();
    app.step(2);
    EXPECT_EQ(ai->raysCast(), 3);
    EXPECT_FLOAT_EQ(follower->speed, TrafficAI::CruiseSpeed);
}

TEST(TyreRotate, TurnsByAFixedStepAFrameEvenWhenPaused) {
    HeadlessApp app;
    Transform* wheel = nullptr;
    app.loadBuilt("Wheel", [&](Scene& s) {
        SceneObject* o = s.createObject("Wheel");
        o->addComponent<Tyre_Rotate>();
        wheel = &o->transform();
    });
    wheel->setLocalRotation(Quaternion::identity());
    app.engine().time().timeScale = 0;
    app.step(2);
    Quaternion want = Quaternion::angleAxis(-50, Vector3::right());
    EXPECT_NEAR(Quaternion::angle(wheel->localRotation(), want), 0, 0.01f);
    wheel->gameObject().getComponent<Tyre_Rotate>()->setEnabled(false);
    app.step(3);
    EXPECT_NEAR(Quaternion::angle(wheel->localRotation(), want), 0, 0.01f)
        << "a disabled spinner stands still";
}

}  // namespace
}  // namespace pv
