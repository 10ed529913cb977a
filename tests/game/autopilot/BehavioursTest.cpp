// The autopilot's behaviours on a made-up situation (no scene): which one drives, how the chase
// rams and drops back, how the escort holds back, and the human-like driver's hands.
#include <gtest/gtest.h>

#include "game/autopilot/HumanHands.h"
#include "game/autopilot/Pilot.h"

namespace pv {
namespace {

// A bus at the start of a straight 200 m road north, driving at `speed`.
struct Road {
    AutopilotTuning tuning;
    Pilot pilot{tuning, 25};
    Situation s;

    explicit Road(float speed = 8) {
        pilot.newRoute(RoutePath({{0, 0, 0}, {0, 0, 200}}, {}), 0);
        s.mode = 1;
        s.dt = 1.0f / 60;
        s.bus.position = {0, 10};
        s.bus.speed = speed;
        s.bus.maxSteerDegrees = 31;
    }
    BusInput step(double dt = 1.0 / 60) {
        s.now += dt;
        return pilot.decide(s);
    }
};

Prey thief(Vector2 at, float strength) {
    Prey p;
    p.rammed = p.hasBar = true;
    p.strength = strength;
    p.speed = 7.5f;
    p.position = at;
    p.at = {at.x, 0, at.y};
    p.heading = {0, 1};
    return p;
}

TEST(AutopilotBehaviours, TheFirstThatWantsToDriveDrives) {
    struct Case {
        const char* name;
        void (*set)(Situation&);
        const char* drives;
    } cases[] = {
        {"nothing special", [](Situation&) {}, "route"},
        {"rivals on the move", [](Situation& s) { s.rivalsOnTheMove = true; }, "race"},
        {"an escort", [](Situation& s) { s.escorting = true, s.rivalsOnTheMove = true; }, "escort"},
        {"a thief on the run",
         [](Situation& s) {
             s.prey = thief({0, 40}, 1), s.escorting = true;
         },
         "chase"},
    };
    for (const Case& c : cases) {
        Road r;
        c.set(r.s);
        r.step();
        EXPECT_STREQ(r.pilot.driving(), c.drives) << c.name;
    }
}

TEST(AutopilotBehaviours, AChaseDropsBackAfterEachHitThenRamsAgain) {
    Road r(9);
    r.s.prey = thief({0, 16}, 1.0f);
    r.step();
    EXPECT_GT(r.pilot.driver().targetSpeed(), 9) << "along the road after him at a chase's pace";
    // A hit: the bar drops a step. For the drop-back the bus goes a little slower than he does.
    r.s.prey->strength = 0.8f;
    BusInput back = r.step();
    EXPECT_EQ(back,
              RouteDriver::pedals(r.s.bus, 6.5f, RouteDriver::steerToward(r.s.bus, r.s.prey->position)));
    EXPECT_GT(back.brake, 0) << "9 m/s against 6.5 wanted";
    // Dropping back lasts its 0.3 s, then the chase closes in again.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(r.step(), back) << i;
    r.step();
    r.step();
    BusInput again = r.step();
    EXPECT_EQ(again.brake, 0);
    EXPECT_GT(again.throttle, 0);
}

TEST(AutopilotBehaviours, AnEscortKeepsItsGapAndWaitsForAVehicleLeftBehind) {
    struct Case {
        Vector2 van;
        float maxSpeed;
    } cases[] = {
        {{0, 30}, (20 - 14) * 0.6f},  // 20 m ahead: closes at 0.6 m/s a metre over the gap
        {{0, 22}, 0.0f},              // 12 m ahead, inside the gap: no faster than it allows (0)
        {{0, -10}, 13.0f},            // 20 m behind: the road's own pace
        {{0, -35}, 0.0f},             // 45 m behind: wait for it
    };
    for (const Case& c : cases) {
        Road r(0);
        r.s.escorting = true;
        r.s.escorted = {c.van};
        r.step();
        EXPECT_LE(r.pilot.driver().targetSpeed(), c.maxSpeed + 1e-3f) << c.van.y;
        if (c.maxSpeed > 0.5f) {
            EXPECT_GT(r.pilot.driver().targetSpeed(), 0.5f) << c.van.y;
        }
    }
}

TEST(AutopilotHuman, HandsActAReactionTimeLateOnKeysThatAreOnOrOff) {
    HumanHands h(1);
    BusInput go;
    go.throttle = 0.4f;
    go.steer = 1;
    double t = 0;
    DriveKeys k;
    for (int f = 0; f < 14; ++f, t += 1.0 / 60) k = h.keys(go, 0, t);
    EXPECT_EQ(k, DriveKeys{}) << "nothing yet within a quarter second";
    for (int f = 0; f < 3; ++f, t += 1.0 / 60) k = h.keys(go, 0, t);
    EXPECT_TRUE(k.up) << "the throttle is a key: on";
    EXPECT_TRUE(k.right);
    // At full lock the key stays down; a gentle bend is tapped toward, not held past.
    k = h.keys(go, 1, t += 0.2);
    EXPECT_TRUE(k.right);
    go.steer = 0.3f;
    for (int f = 0; f < 30; ++f, t += 1.0 / 60) k = h.keys(go, 0.35f, t);
    EXPECT_EQ(k, (DriveKeys{false, false, true, false, false}))
        << "a hair past what is wanted: the hand lets go";
    for (int f = 0; f < 10; ++f, t += 1.0 / 60) k = h.keys(go, 0.7f, t);
    EXPECT_TRUE(k.left) << "well past it: unwound with the other key";
    EXPECT_FALSE(k.right);
}

TEST(AutopilotHuman, TheLineWandersTheSameWayForTheSameSeed) {
    HumanHands a(7), b(7), c(8);
    float most = 0;
    bool differs = false;
    for (double t = 0; t < 60; t += 0.5) {
        EXPECT_EQ(a.wander(t, 10), b.wander(t, 10));
        differs |= a.wander(t, 10) != c.wander(t, 10);
        most = std::max(most, std::fabs(a.wander(t, 10)));
        EXPECT_LE(std::fabs(a.wander(t, 2)), std::fabs(a.wander(t, 10)) * 0.26f) << "closer at a crawl";
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(most, 0.3f);
    EXPECT_LE(most, 0.6f);
    EXPECT_GE(a.readingSeconds(), 1.0);
    EXPECT_LE(a.readingSeconds(), 2.0);
}

}  // namespace
}  // namespace pv
