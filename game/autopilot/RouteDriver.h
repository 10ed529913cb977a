#pragma once
// Drives a bus along a RoutePath with the pedals and the steering a player has: pure pursuit of a
// point a little ahead on the route, a speed that suits the bends ahead (and the end of each leg,
// where it stops), and a stop short of whatever stands in the way. It only computes inputs; the
// autopilot hands them to the driving controls.
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "game/autopilot/RoutePath.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

// What the driver knows of the bus this frame.
struct BusState {
    Vector2 position;            // origin on the ground (x, z), between the axles
    Vector2 forward{0, 1};       // unit heading on the ground
    float speed = 0;             // m/s along the heading, negative backwards
    bool reversing = false;      // the controller's brake pedal drives backwards
    float wheelBase = 5.9f;      // m between the axles
    float rearAxle = 2.95f;      // m from the origin back to the rear axle (the one that does not steer)
    float maxSteerDegrees = 31;  // full lock at the current speed
};

// Something that moves and must not be driven into: a traffic car, a pedestrian.
struct Mover {
    Vector2 position;
    Vector2 velocity;     // m/s on the ground
    float radius = 2.5f;  // m round its centre
};

struct DriverTuning {
    BendLimits bends;
    float reverseSpeed = 2.2f;  // m/s backwards
    float stopMargin = 3.5f;    // m kept to an obstacle ahead
    float halfWidth = 1.35f;    // m, the bus's half width with a little room
    float leadingEnd = 6.2f;    // m from the origin to the end that leads (front or rear)
    float obstacleDecel = 3.0f;
    float legEndTolerance = 0.5f;  // m short of a leg's end that counts as there
    float endDecel = 0.8f;         // m/s² planned into a stop where the direction changes
    float lead = 2.6f;             // m ahead of the bus's place on the route that it steers for
    float leadPerSpeed = 0.45f;    // more for each m/s
    float reverseLead = 4.5f;      // m beyond the rear axle when backing
    bool stopAtEnd = true;         // false: drive through the route's end at speed (a finish line)
    float lateralOffset = 0;       // m right of the route that the line keeps to (a person's wander)
};

class RouteDriver {
  public:
    static constexpr float noObstacle = std::numeric_limits<float>::infinity();

    RouteDriver() = default;
    explicit RouteDriver(RoutePath path, DriverTuning tuning = {});

    // One frame: where the bus is, the free distance ahead in the direction it is driving, and
    // an extra speed cap (m/s; infinity for none).
    BusInput drive(const BusState& bus, float dt, float obstacleDistance = noObstacle,
                      float speedCap = noObstacle);
    // Free distance from the bus's leading end along the route to the first mover that is in
    // the bus's lane, or will be within two seconds; infinity when none. `who` gets its index.
    float clearance(const BusState& bus, const std::vector<Mover>& movers, float look, int* who = nullptr) const;
    // The speed the route's bends allow where the bus is now (m/s), when it has left the route
    // for a while (a chase straight at a vehicle that flees along it).
    float speedHere(const BusState& bus) const;
    // The same along a straight line from the bus in `direction` (a chase off the route).
    float clearanceToward(const BusState& bus, Vector2 direction, const std::vector<Mover>& movers, float look) const;
    // Drives toward a point (chasing a vehicle) rather than along the route.
    BusInput pursue(const BusState& bus, Vector2 target, float speed);
    // Pedals only: toward a signed speed (m/s, negative backwards), steering as given.
    static BusInput pedals(const BusState& bus, float wanted, float steer);
    static float steerToward(const BusState& bus, Vector2 target);

    // Finds the bus on the route again after it left it (a chase): searched ahead of where it was.
    void relocate() { relocate_ = true; }
    const RoutePath& path() const { return path_; }
    bool finished() const { return finished_; }
    size_t leg() const { return leg_; }
    float along() const { return s_; }
    float targetSpeed() const { return target_; }
    // Metres left on the route (all legs).
    float remaining() const;
    DriverTuning tuning;

  private:
    // Finds the bus on its leg and moves on to the next leg at the end of one; false when the
    // route is done.
    bool advance(const BusState& bus);
    // The speed to drive at now: the bends, a stop at the leg's end, the heading, what is ahead.
    float speedLimit(const BusState& bus, float obstacleDistance, float speedCap) const;

    RoutePath path_;
    size_t leg_ = 0;
    float s_ = 0;
    bool located_ = false;
    bool relocate_ = false;
    bool finished_ = false;
    float target_ = 0;
};

}  // namespace pv
