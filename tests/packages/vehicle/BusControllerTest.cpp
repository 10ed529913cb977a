// The bus on real Bullet, driven through its inputs: the figures it has to reach, with a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/Wheel.h"
#include "tests/support/BusProvingGround.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// Drives a bus through its pedal and steering inputs in a physics scene and holds the resulting
// speeds, distances, radii and wheel contact to tolerance bands. A rig builds ground, obstacles
// and then the bus, and settles it before the test starts measuring. From there a test sets
// inputs, lets runUntil step the app, and reads results from the controller, the transform or the
// wheels. Inputs stay in force between steps, so a test that sets the pedals once drives on them
// until it sets them again. Each rig loads its own scene, so no tuning or motion carries over to
// another.
constexpr float kKmh = 1.0f / 3.6f;

// Flat ground (top at y = 0) and a bus on it, settled; `extra` adds obstacles.
struct BusRig {
    HeadlessApp app;
    SceneObject* bus = nullptr;
    BusController* ctl = nullptr;

    explicit BusRig(std::function<void(Scene&)> extra = {}, Vector3 start = {}, float heading = 0) {
        app.loadBuilt("Road", [&](Scene& s) {
            SceneObject* ground = s.createObject("Ground");
            // Sinking the centre by half the 1 m thickness is what brings the top face to y = 0.
            // The slab reaches 1000 m each way; 40 s at 70 km/h (19.4 m/s) is under 800 m, so the
            // top-speed run stays on it.
            ground->transform().setPosition({0, -0.5f, 0});
            ground->addComponent<BoxCollider>()->size = {2000, 1, 2000};
            // The default is an empty std::function, and calling that would throw.
            if (extra) extra(s);
            bus = s.createObject("Bus");
            bus->transform().setPosition(start);
            bus->transform().setRotation(Quaternion::euler(0, heading, 0));
            ctl = bus->addComponent<BusController>();
        });
        app.run(1.5);  // settle on the springs
    }
    RigidBody& body() { return *ctl->body(); }
    Vector3 pos() { return bus->transform().position(); }
    float kmh() { return ctl->speedKmh(); }
    void input(float throttle, float brake, float steer = 0, bool hand = false) {
        // Replaces the whole input: a call that leaves out steer or hand puts them back to 0 and
        // false.
        ctl->setInput({.steer = steer, .throttle = throttle, .brake = brake, .handbrake = hand});
    }
    // Steps until pred holds or `limit` seconds pass; returns the time taken (or limit).
    float runUntil(float limit, const std::function<bool()>& pred, const std::function<void()>& perFrame = {}) {
        // Takes at least one step, since pred is tested only after stepping. On a timeout the
        // result is exactly `limit`, so callers see a failure as a time at the upper end.
        float t = 0;
        while (t < limit) {
            // Runs before the step so that inputs set here act in that same step; anything sampled
            // here is the state the previous step left.
            if (perFrame) perFrame();
            app.step();
            t += float(app.frameTime);
            if (pred()) return t;
        }
        return limit;
    }
    // Holds a speed with the throttle and brake.
    void cruise(float targetKmh, float steer) {
        // Proportional control, one pedal at a time by the sign of the error. With a target of 5
        // and a speed of 4 the throttle is 0.3; from about 3.3 km/h off target the pedal is fully
        // down.
        float err = targetKmh - kmh();
        input(Mathf::clamp01(err * 0.3f), Mathf::clamp01(-err * 0.3f), steer);
    }
};

TEST(BusController, AcceleratesFrom0To50InAboutNineSecondsAndTopsOutNear70) {
    BusRig r;
    r.input(1, 0);
    // If 50 km/h is never reached this is 20, which fails the upper bound below.
    float t50 = r.runUntil(20, [&] { return r.kmh() >= 50; });
    RecordProperty("seconds_0_to_50", std::to_string(t50));
    EXPECT_GE(t50, 7.5f);
    EXPECT_LE(t50, 10.5f);
    // A predicate that is never true turns runUntil into a drive of fixed length.
    r.runUntil(40, [] { return false; });
    RecordProperty("top_kmh", std::to_string(r.kmh()));
    EXPECT_NEAR(r.kmh(), 70.0f, 3.0f);
    // Tightens the upper side of the band above, leaving 67 to 71 km/h.
    EXPECT_LE(r.kmh(), 71.0f);
    EXPECT_FALSE(r.ctl->braking());
}

TEST(BusController, StopsFrom50WithinAbout25Metres) {
    BusRig r;
    r.input(1, 0);
    r.runUntil(20, [&] { return r.kmh() >= 50; });
    Vector3 from = r.pos();
    r.input(0, 1);
    // Ends just short of standstill, because a brake held on a stopped bus goes on to reverse it,
    // which would spoil both the distance and the braking() check.
    r.runUntil(10, [&] { return r.kmh() < 0.2f; });
    float d = Vector3::distance(from, r.pos());
    RecordProperty("stop_from_50_m", std::to_string(d));
    // 50 km/h is 13.9 m/s, so v²/2d makes 25 m a mean deceleration of about 3.9 m/s² and 12 m
    // about 8.
    EXPECT_LE(d, 25.0f);
    EXPECT_GE(d, 12.0f) << "a 12 t bus does not stop like a sports car";
    EXPECT_TRUE(r.ctl->braking());
    EXPECT_LT(std::fabs(r.pos().x), 0.3f) << "it brakes in a straight line";
}


// Drives at `kmh` on full lock to the right and returns the radius of the centre's circle.
float turningRadius(BusRig& r, float kmh, float seconds = 25) {
    // Lets speed and steering settle first; points taken while the bus still speeds up would not
    // lie on one circle.
    r.runUntil(seconds, [] { return false; }, [&] { r.cruise(kmh, 1); });
    Vector3 a = r.pos();
    // Spaces the three points along the arc: at 5 km/h, 1.5 s is about 2.1 m.
    r.runUntil(1.5f, [] { return false; }, [&] { r.cruise(kmh, 1); });
    Vector3 b = r.pos();
    r.runUntil(1.5f, [] { return false; }, [&] { r.cruise(kmh, 1); });
    return test::BusProvingGround::circleRadius(a, b, r.pos());
}

// At walking pace, where the lock is nearly full (it narrows with speed).
TEST(BusController, TightestTurnIsAboutElevenMetres) {
    BusRig r;
    float radius = turningRadius(r, 5);
    RecordProperty("turn_radius_m", std::to_string(radius));
    EXPECT_GE(radius, 10.0f);
    EXPECT_LE(radius, 12.0f);
    // Shows the radius was taken at the intended speed, since the steering angle depends on it.
    EXPECT_NEAR(r.kmh(), 5.0f, 1.0f);
}

TEST(BusController, FullLockAtTopSpeedNeitherRollsNorLiftsAWheelForLong) {
    BusRig r;
    r.input(1, 0);
    r.runUntil(60, [&] { return r.kmh() >= 68; });
    float minUp = 1;
    int airborneSteps = 0;
    r.runUntil(12, [] { return false; }, [&] {
        r.input(1, 0, 1);
        // up().y is the cosine of the tilt, so the smallest value is the worst lean, whether roll
        // or pitch.
        minUp = std::min(minUp, r.bus->transform().up().y);
        // Counts each wheel in each step, so one wheel off the ground for a single frame already
        // fails the test.
        for (auto& w : r.ctl->wheels()) airborneSteps += w->grounded ? 0 : 1;
    });
    RecordProperty("min_up_y_full_lock_top_speed", std::to_string(minUp));
    EXPECT_GT(minUp, 0.95f) << "roll stays within about 18 degrees";
    EXPECT_EQ(airborneSteps, 0);
    EXPECT_GT(r.kmh(), 30.0f) << "it ploughs on rather than tripping over";
    // Let go: it straightens up and drives on.
    r.runUntil(4, [] { return false; }, [&] { r.input(0.5f, 0, 0); });
    // 0.999 is a tilt of about 2.6 degrees: the sway has to be gone within the 4 s.
    EXPECT_GT(r.bus->transform().up().y, 0.999f);
}

TEST(BusController, RestsWithoutCreepOrJitterOnTheFlatAndOnASlope) {
    for (float slope : {0.0f, 5.0f}) {
        SCOPED_TRACE(slope);
        BusRig r([slope](Scene& s) {
            SceneObject* hill = s.createObject("Hill");
            // A negative pitch raises the +z end, so the bus faces uphill.
            hill->transform().setRotation(Quaternion::euler(-slope, 0, 0));
            hill->transform().setPosition({0, -0.5f, 0});
            hill->addComponent<BoxCollider>()->size = {40, 1, 60};
        }, {0, slope * 0.02f, 0});
        r.runUntil(3, [] { return false; });
        Vector3 from = r.pos();
        Quaternion rot = r.bus->transform().rotation();
        float maxStep = 0;
        Vector3 last = from;
        r.runUntil(10, [] { return false; }, [&] {
            // Catches jitter that returns to where it began, which the net distance misses. The
            // net distance in turn catches slow creep: 0.1 mm a frame passes here but adds up to
            // 60 mm over 600 frames.
            maxStep = std::max(maxStep, Vector3::distance(last, r.pos()));
            last = r.pos();
        });
        EXPECT_LT(Vector3::distance(from, r.pos()), 0.005f);
        EXPECT_LT(maxStep, 0.0005f);
        EXPECT_LT(Quaternion::angle(rot, r.bus->transform().rotation()), 0.05f);
        // No pedal is pressed, so whatever holds the bus on the slope must not count as braking.
        EXPECT_FALSE(r.ctl->braking());
    }
}

TEST(BusController, ClimbsAKerbAndARamp) {
    // A 0.15 m kerb onto a pavement 20 m ahead, then a 6 degree ramp up to a 2 m deck.
    BusRig r([](Scene& s) {
        SceneObject* kerb = s.createObject("Pavement");
        // Spans y 0 to 0.15 and z 20 to 60, so its near edge is the kerb.
        kerb->transform().setPosition({0, 0.075f, 40});
        kerb->addComponent<BoxCollider>()->size = {30, 0.15f, 40};
        // The slope length that rises 2 m at 6 degrees, about 19.1 m.
        float len = 2.0f / std::sin(6 * Mathf::Deg2Rad);
        SceneObject* ramp = s.createObject("Ramp");
        ramp->transform().setRotation(Quaternion::euler(-6, 0, 0));
        // Puts the lower end of the ramp's top face at the pavement's far edge, z = 60 and y =
        // 0.15; the 0.25 is half the slab's thickness.
        ramp->transform().setPosition({0, 0.15f + 1.0f - 0.25f, 60 + len / 2 * std::cos(6 * Mathf::Deg2Rad)});
        ramp->addComponent<BoxCollider>()->size = {30, 0.5f, len};
    });
    r.runUntil(20, [&] { return r.pos().z > 28; }, [&] { r.cruise(15, 0); });
    EXPECT_NEAR(r.pos().y, 0.15f, 0.05f) << "up on the pavement";
    EXPECT_GT(r.kmh(), 8.0f);
    // Holds elapsed seconds, not a position; 40 means the height was never reached.
    float z = r.runUntil(40, [&] { return r.pos().y > 1.5f; }, [&] { r.cruise(20, 0); });
    EXPECT_LT(z, 40.0f) << "it climbed the ramp";
    EXPECT_GT(r.bus->transform().up().y, 0.98f);
}

TEST(BusController, ReversesWhenTheBrakeIsHeldAtAStandstill) {
    BusRig r;
    r.input(0, 1);
    // Short enough to catch the pedal still acting as a brake, before reverse takes over.
    r.app.run(0.1);
    EXPECT_TRUE(r.ctl->braking());
    r.app.run(3.0);
    EXPECT_TRUE(r.ctl->reversing());
    EXPECT_FALSE(r.ctl->braking()) << "no brake lights while the pedal drives it backwards";
    EXPECT_LT(r.kmh(), -5.0f);
    r.app.run(10.0);
    EXPECT_GE(r.kmh(), -16.0f) << "reverse is slow";
    // The throttle now brakes it, then drives forward.
    r.input(1, 0);
    r.app.run(0.2);
    EXPECT_TRUE(r.ctl->braking());
    r.runUntil(10, [&] { return r.kmh() > 5; });
    EXPECT_FALSE(r.ctl->reversing());
    EXPECT_FALSE(r.ctl->braking());
}

TEST(BusController, HighSpeedSteeringSettingsShapeTheTurn) {
    BusRig r;
    BusController& c = *r.ctl;
    EXPECT_FLOAT_EQ(c.currentMaxSteerAngle(), c.steerAngle) << "full angle at rest";
    // Half-way to the speed from which the high-speed angle applies the angle is half-way too.
    auto atSpeed = [&](float kmh) {
        // Sets the speed directly and takes no step, so the angle must follow from the body's
        // present velocity.
        r.body().setVelocity(r.bus->transform().forward() * (kmh / 3.6f));
        return c.currentMaxSteerAngle();
    };
    EXPECT_NEAR(atSpeed(c.highSpeedSteerAngleAtSpeed / 2), (c.steerAngle + c.highSpeedSteerAngle) / 2, 0.2f);
    EXPECT_NEAR(atSpeed(c.highSpeedSteerAngleAtSpeed + 10), c.highSpeedSteerAngle, 1e-3f);
    // 60 km/h is now only three quarters of the way, so the angle has not yet come down to the
    // high-speed one.
    c.highSpeedSteerAngleAtSpeed = 80;
    EXPECT_GT(atSpeed(60), c.highSpeedSteerAngle + 1);
    // Stepped past zero by the tuning panel, the settings never turn the wheels the wrong way.
    c.highSpeedSteerAngle = -3;
    c.highSpeedSteerAngleAtSpeed = -2;
    // 30 km/h lies past the negative speed, so the high-speed angle applies, and it is held at 0
    // instead of -3.
    EXPECT_EQ(atSpeed(30), 0.0f);

    // On the road: a wider high-speed angle turns tighter at 40 km/h.
    auto radiusWith = [](float angle) {
        BusRig rig;
        rig.ctl->highSpeedSteerAngle = angle;
        // Below the 40 km/h driven here, so the full high-speed angle is in effect.
        rig.ctl->highSpeedSteerAngleAtSpeed = 30;
        return turningRadius(rig, 40, 12);
    };
    float narrow = radiusWith(6), wide = radiusWith(9);
    // Radius goes roughly with 1/tan(angle): 6 against 9 degrees gives a ratio near 0.66, and 0.8
    // leaves room for tyre slip.
    EXPECT_LT(wide, narrow * 0.8f);
}

TEST(BusController, ATriggerUnderTheWheelsIsNotGround) {
    BusRig r([](Scene& s) {
        SceneObject* marker = s.createObject("EndPoint");
        // Fills y 0 to 0.8 around the wheels; taken for ground, it would hold the bus up.
        marker->transform().setPosition({0, 0.4f, 0});
        auto* box = marker->addComponent<BoxCollider>();
        box->size = {10, 0.8f, 20};
        box->isTrigger = true;
    });
    EXPECT_NEAR(r.pos().y, 0.0f, 0.02f);
    for (auto& w : r.ctl->wheels()) EXPECT_NEAR(w->compression, 0.12f, 0.02f);
}

TEST(BusController, WheelModelsSitOnTheGroundTurnWithTheSteeringAndRoll) {
    BusRig r;
    std::vector<Transform*> models;
    for (auto& w : r.ctl->wheels()) {
        SceneObject* m = r.app.engine().createObject("Tyre", &w->gameObject());
        w->visual = Ref<Transform>(&m->transform());
        models.push_back(&m->transform());
    }
    r.input(0.4f, 0, 1);
    r.app.run(2.0);
    const auto& wheels = r.ctl->wheels();
    for (size_t i = 0; i < wheels.size(); ++i) {
        Wheel& w = *wheels[i];
        // The tyre's centre is one radius above the ground.
        EXPECT_NEAR(models[i]->position().y, w.radius, 0.03f);
        // In the bus's own frame, so the heading gained during the turn drops out. Rolling spins
        // the tyre about this axis and leaves its direction alone.
        Vector3 axle = r.bus->transform().inverseTransformDirection(models[i]->rotation() * Vector3::right());
        // A right turn of 30 degrees takes the axle from (1, 0, 0) to (cos 30, 0, -sin 30), hence
        // the minus sign for a positive yaw.
        float yaw = std::atan2(-axle.z, axle.x) * Mathf::Rad2Deg;  // how far the axle turned about the bus's up
        if (w.steered) EXPECT_GT(yaw, 20.0f) << "front tyres point into the right-hand turn";
        else EXPECT_NEAR(yaw, 0.0f, 1.0f);
        EXPECT_NE(w.spinAngle, 0.0f);
    }
}

TEST(BusController, FrozenBusIgnoresItsPedals) {
    BusRig r;
    r.body().setKinematic(true);
    r.input(1, 0, 1);
    Vector3 p = r.pos();
    r.app.run(2.0);
    EXPECT_EQ(r.pos(), p);
    EXPECT_FALSE(r.ctl->braking());
    // The throttle set before the freeze is still down, so the bus must pull away without a new
    // input call.
    r.body().setKinematic(false);
    r.app.run(3.0);
    EXPECT_GT(r.kmh(), 5.0f);
}

}  // namespace
