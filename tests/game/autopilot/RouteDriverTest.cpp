// The driver's pedals and steering, and a drive on a simple bus model: it keeps to the route
// through a corner, stops to change direction, reverses and stops for what is in its way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/autopilot/RouteDriver.h"

using namespace pv;

namespace {

// The tests question RouteDriver directly about pedals, steering and clearance, and then let it
// drive. In a drive, ModelBus::state() describes the bus, drive() answers with a BusInput, and
// step() moves the bus by one sixtieth of a second. driveOn() repeats that until the driver
// finishes or time runs out, and logs how far the bus strayed. The expected distances and times
// therefore depend on the model's own limits as well as on the driver.
TEST(AutopilotPedals, EachSituationGetsThePedalAPlayerWouldUse) {
    // The wanted speed is signed, negative meaning backward. In reverse the pedals swap roles: the
    // brake drives the bus back and the throttle slows it. A speed of 0.1 already counts as rest
    // and gets the handbrake, while 4.3 against a wanted 4 is close enough to use no pedal.
    struct Case {
        const char* name;
        float speed;
        bool reversing;
        float wanted;
        bool throttle, brake, handbrake;
    } cases[] = {
        {"at rest, go", 0, false, 5, true, false, false},
        {"too fast, slow down", 8, false, 4, false, true, false},
        {"a little fast: coast", 4.3f, false, 4, false, false, false},
        {"rolling, stop", 3, false, 0, false, true, false},
        {"at rest, stay", 0.1f, false, 0, false, false, true},
        {"backing, stop: the accelerator brakes", -2, true, 0, true, false, false},
        {"backing, go forward", -2, true, 3, true, false, false},
        {"at rest, back up: the brake engages reverse", 0, false, -1.5f, false, true, false},
        {"going forward, back up: brake first", 3, false, -1.5f, false, true, false},
        {"in reverse, back up", 0, true, -1.5f, false, true, false},
        {"backing too fast", -4, true, -1.5f, true, false, false},
    };
    for (const auto& c : cases) {
        BusState bus;
        bus.speed = c.speed;
        bus.reversing = c.reversing;
        BusInput in = RouteDriver::pedals(bus, c.wanted, 0.3f);
        // Only whether a pedal is pressed is compared, so its strength can be tuned without
        // changing the table.
        EXPECT_EQ(in.throttle > 0, c.throttle) << c.name;
        EXPECT_EQ(in.brake > 0, c.brake) << c.name;
        EXPECT_EQ(in.handbrake, c.handbrake) << c.name;
        EXPECT_FLOAT_EQ(in.steer, 0.3f) << c.name;
    }
}

TEST(AutopilotPedals, SteeringTurnsTowardTheTargetGoingForwardAndBackward) {
    BusState bus;  // at the origin facing +z (north); +x is to its right
    EXPECT_GT(RouteDriver::steerToward(bus, {5, 10}), 0);     // ahead right
    EXPECT_LT(RouteDriver::steerToward(bus, {-5, 10}), 0);    // ahead left
    EXPECT_NEAR(RouteDriver::steerToward(bus, {0, 20}), 0, 1e-5);
    // Backing: to bring the rear round to the right, the wheels turn right too.
    EXPECT_GT(RouteDriver::steerToward(bus, {4, -10}), 0);
    EXPECT_LT(RouteDriver::steerToward(bus, {-4, -10}), 0);
    // Far off to the side: full lock, never more.
    EXPECT_FLOAT_EQ(RouteDriver::steerToward(bus, {6, 0}), 1.0f);
}

// A bus on its rear axle: the front axle steers, the lock narrows with speed as the controller's
// does, the wheels turn at a limited rate, and the brake held at rest engages reverse.
struct ModelBus {
    // The rear axle starts 2.95 behind the origin, so state() reports a position of exactly (0,
    // 0), where the routes begin.
    Vector2 rear{0, -2.95f};
    float heading = 0;  // radians, 0 = +z, toward +x positive
    // v is in metres per second and negative when backing, wheel is the steering angle in degrees,
    // and still counts the seconds the brake has been held at rest.
    float v = 0, wheel = 0, still = 0;
    bool reversing = false;
    static constexpr float L = 5.9f;
    // The lock is 31 degrees at rest, 21.5 at 25 km/h, and 12 from 50 km/h up, in either
    // direction.
    float lock() const { return 31.0f - 19.0f * std::min(std::fabs(v) * 3.6f / 50.0f, 1.0f); }
    Vector2 forward() const { return {std::sin(heading), std::cos(heading)}; }
    BusState state() const {
        BusState s;
        s.position = rear + forward() * 2.95f;
        s.forward = forward();
        s.speed = v;
        s.reversing = reversing;
        s.wheelBase = L;
        s.rearAxle = 2.95f;
        s.maxSteerDegrees = lock();
        return s;
    }
    void step(const BusInput& in, float dt) {
        // Reverse needs the brake held for 0.3 s below 0.3 m/s, about 18 steps in a row; any other
        // step in forward gear starts the count again.
        if (!reversing && in.brake > 0.1f && in.throttle < 0.05f && std::fabs(v) < 0.3f) still += dt;
        else if (!reversing) still = 0;
        if (still >= 0.3f) reversing = true, still = 0;
        // Leaving reverse needs no waiting, but the bus must have almost stopped first.
        if (reversing && in.throttle > 0.05f && v > -0.3f) reversing = false;
        float a = 0;
        // Dividing the speed by dt caps the braking at what stops the bus within this step. At
        // 0.05 m/s that is 3 instead of 4, so the bus ends at rest and does not swing into the
        // other direction.
        if (in.handbrake) a = -Mathf::sign(v) * std::min(std::fabs(v) / dt, 4.0f);
        else if (reversing) a = in.throttle > 0 && v < 0 ? 4.0f * in.throttle : -1.5f * in.brake;
        else a = in.brake > 0 ? -std::min(v / dt, 5.0f * in.brake) : 2.0f * in.throttle;
        v += a * dt;
        if (!reversing && !in.handbrake && in.brake > 0 && v < 0) v = 0;
        // The steer input is a fraction of the present lock, and at 70 degrees per second the
        // wheels need about 0.44 s from straight to the full 31.
        wheel = Mathf::moveTowards(wheel, in.steer * lock(), 70.0f * dt);
        // This is the bicycle model: at 5 m/s with the wheels at 12 degrees the heading turns
        // about 0.18 radians per second. A negative v turns it the other way.
        heading += v / L * std::tan(wheel * Mathf::Deg2Rad) * dt;
        rear += forward() * (v * dt);
    }
};

// worst is the largest distance from the leg being driven, and reversed needs more than 0.5 m/s
// backward, so a slight roll does not count.
struct DriveLog {
    float worst = 0;
    bool finished = false, reversed = false;
    float seconds = 0;
};

// The bus and the driver are changed in place, so a caller can carry on from where they stand.
// Running out of time is not an error here; it shows as finished being false.
DriveLog driveOn(ModelBus& bus, RouteDriver& driver, float limit, float obstacle = RouteDriver::noObstacle) {
    DriveLog log;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < int(limit / dt) && !driver.finished(); ++i) {
        BusState s = bus.state();
        bus.step(driver.drive(s, dt, obstacle), dt);
        // The leg is read after drive(), which may have moved on to the next one, so the distance
        // is measured against the leg now being followed.
        const RouteLeg& leg = driver.path().legs()[driver.leg()];
        Vector2 at = bus.state().position;
        float off = Vector2::distance(leg.at(leg.project(at, 0, leg.length())), at);
        // With AP_DEBUG set in the environment, this prints a line every half second of simulated
        // time.
        if (std::getenv("AP_DEBUG") && i % 30 == 0)
            std::printf("t %.2f at %.2f %.2f v %.2f steer %.2f off %.2f s %.2f\n", log.seconds, at.x, at.y, bus.v,
                        bus.wheel, off, driver.along());
        log.worst = std::max(log.worst, off);
        log.reversed |= bus.v < -0.5f;
        log.seconds += dt;
    }
    log.finished = driver.finished();
    return log;
}

TEST(AutopilotRouteDriver, KeepsToTheRoundedRouteThroughACornerAndStopsAtItsEnd) {
    ModelBus bus;
    RouteDriver driver(RoutePath({{0, 0, 0}, {0, 0, 60}, {50, 0, 60}}, {}, false, 12.0f));
    DriveLog log = driveOn(bus, driver, 60);
    EXPECT_TRUE(log.finished);
    // The distance is taken to the rounded route. The arc passes almost 5 m inside the drawn
    // corner, so a limit of 1 m could not hold against the corner itself.
    EXPECT_LT(log.worst, 1.0f) << "the bus left the route";
    EXPECT_LT(Vector2::distance(bus.state().position, {50, 60}), 1.0f);
    EXPECT_LT(std::fabs(bus.v), 0.5f);
    // The rounded route is about 105 m long, so this asks for an average of at least 3.5 m/s.
    EXPECT_LT(log.seconds, 30.0f);
}

TEST(AutopilotRouteDriver, StopsAtTheEndOfALegThenBacksAlongTheNext) {
    ModelBus bus;
    // There is one reverse flag for each segment: forward to 20, then back to 6, which makes two
    // legs.
    RouteDriver driver(RoutePath({{0, 0, 0}, {0, 0, 20}, {0, 0, 6}}, {false, true}));
    DriveLog log = driveOn(bus, driver, 60);
    EXPECT_TRUE(log.finished);
    EXPECT_TRUE(log.reversed);
    EXPECT_EQ(driver.leg(), 1u);
    EXPECT_LT(Vector2::distance(bus.state().position, {0, 6}), 1.0f);
    EXPECT_LT(log.worst, 0.5f);
}

TEST(AutopilotRouteDriver, StopsShortOfAnObstacleAndGoesOnWhenItHasGone) {
    ModelBus bus;
    RouteDriver driver(RoutePath({{0, 0, 0}, {0, 0, 200}}, {}));
    const float dt = 1.0f / 60.0f;
    // A car standing 40 m ahead of the start.
    for (int i = 0; i < 60 * 30; ++i) {
        BusState s = bus.state();
        // The gap runs from the front of the bus, not its centre, and shrinks as the bus moves.
        // driveOn() passes one fixed obstacle distance, so this test has its own loop.
        float gap = 40.0f - (s.position.y + driver.tuning.leadingEnd);
        bus.step(driver.drive(s, dt, gap), dt);
    }
    float front = bus.state().position.y + driver.tuning.leadingEnd;
    EXPECT_LT(front, 40.0f) << "ran into it";
    EXPECT_GT(front, 40.0f - driver.tuning.stopMargin - 2.0f) << "stopped far short";
    EXPECT_LT(std::fabs(bus.v), 0.3f);
    // The same bus and driver go on from standstill, now with the default of no obstacle.
    DriveLog log = driveOn(bus, driver, 60);
    EXPECT_TRUE(log.finished);
}

TEST(AutopilotRouteDriver, ClearanceSeesTrafficInTheLaneAndCrossingIntoItButNotBesideOrBehind) {
    RouteDriver driver(RoutePath({{0, 0, 0}, {0, 0, 200}}, {}));
    BusState bus;
    driver.drive(bus, 1.0f / 60.0f);
    // A mover is given by position, then velocity. The one crossing from 7 at 4 m/s reaches the
    // middle of the lane in 1.75 s; the one from 30 needs 7.5 s and must not block yet.
    struct Case {
        const char* name;
        Mover mover;
        bool blocks;
    } cases[] = {
        {"standing in the lane ahead", {{0, 25}, {0, 0}, 2.5f}, true},
        {"in the next lane, coming toward the bus", {{-5.5f, 25}, {0, -4}, 2.5f}, false},
        {"crossing from the right into the lane", {{7, 20}, {-4, 0}, 2.5f}, true},
        {"crossing, still far off to the side", {{30, 20}, {-4, 0}, 2.5f}, false},
        {"behind the bus", {{0, -15}, {0, 4}, 2.5f}, false},
        {"beyond the look-ahead", {{0, 90}, {0, 0}, 2.5f}, false},
    };
    for (const auto& c : cases) {
        // Starting from -2, which is neither answer, shows that clearance() writes the index in
        // both cases: 0 for the blocking mover, -1 for none.
        int who = -2;
        float d = driver.clearance(bus, {c.mover}, 40.0f, &who);
        EXPECT_EQ(std::isfinite(d), c.blocks) << c.name << ": " << d;
        EXPECT_EQ(who, c.blocks ? 0 : -1) << c.name;
    }
}

}  // namespace

namespace {

TEST(AutopilotRouteDriver, ARouteThatEndsBesideItsStartIsDrivenWhole) {
    // Out, across and back down past the start: at the start the bus is "past" the end along
    // the last segment's direction, but far from it.
    ModelBus bus;
    // The last segment runs toward falling z and ends at 10, so the start at 0 lies 10 m beyond it
    // in that direction, yet over 30 m away.
    RouteDriver driver(RoutePath({{0, 0, 0}, {0, 0, 40}, {30, 0, 40}, {30, 0, 10}}, {}, false, 12.0f));
    DriveLog log = driveOn(bus, driver, 90);
    EXPECT_TRUE(log.finished);
    // finished alone would also be true for a driver that gave up at the start, so the position
    // has to agree.
    EXPECT_LT(Vector2::distance(bus.state().position, {30, 10}), 1.0f);
}

}  // namespace
