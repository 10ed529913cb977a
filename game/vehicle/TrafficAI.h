#pragma once
// A traffic car that brakes for what is ahead. Every frame it looks along three sensors (ray A
// from `car` for the player's bus and other traffic, rays B and C from `car1` and `car2` for other
// cars and traffic), stopping at the first ray that hits anything. A hit that matters lowers the
// follower's speed by a fixed step a frame down to a standstill and stops the wheels; three clear
// rays put the car straight back at cruising speed with its wheels turning. A hit on anything
// else (a wall, a building) leaves speed and wheels as they were. Each ray reaches from the car's
// middle to 10 m past its sensor, so a car the sensor already overlaps is seen as well.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class RigidBody;
class SceneObject;
class WaypointFollower;

class TrafficAI : public Component {
  public:
    static constexpr float RayLength = 10.0f;
    static constexpr float CruiseSpeed = 4.0f;
    static constexpr float BrakeStep = 0.15f;  // per 60 fps frame
    // Something this close past a sensor (or behind it, overlapping the car) stops the car at
    // once: braking step by step from cruising speed needs about 0.9 m.
    static constexpr float StopDistance = 1.5f;

    Ref<WaypointFollower> wm;
    Ref<SceneObject> car;   // ray A
    Ref<SceneObject> car1;  // ray B
    Ref<SceneObject> car2;  // ray C
    Array<Ref<SceneObject>> tyres;

    void onStart() override;
    void update() override;

    // What this frame's look-ahead decided (tests and the benchmark read it).
    enum class Decision { Brake, Cruise, Hold };
    Decision lastDecision() const { return last_; }
    int raysCast() const { return rays_; }

  private:
    // Casts one sensor's ray; returns false when it hits nothing, else sets `tag` to the tag of
    // the object hit (the object carrying the rigid body when the collider belongs to one) and
    // `ahead` to how far past the sensor it is (negative: between the car's middle and the sensor).
    bool look(const Ref<SceneObject>& sensor, const std::string*& tag, float& ahead);
    void brake(bool now);
    void cruise();
    void spinTyres(bool on);

    Ref<RigidBody> body_;  // the car's own body, which its rays pass through
    Decision last_ = Decision::Hold;
    int rays_ = 0;
};

}  // namespace pv
