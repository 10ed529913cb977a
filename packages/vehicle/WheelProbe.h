#pragma once
// Ray and spring for one wheel: a ray from the top of the wheel's travel straight down the body's
// up axis to the bottom of the tyre (triggers and the vehicle itself are not ground), and the
// spring-damper force that the compression it finds gives. The wheel's state (grounded,
// compression, load) is written back to it.
#include "engine/core/Math.h"

namespace pv {

class PhysicsSystem;
class RigidBody;
class Wheel;

struct SpringRates {
    float spring = 0;    // N/m
    float damper = 0;    // N·s/m
    float maxForce = 0;  // N, the cap on the push
};

struct WheelContact {
    Vector3 point, normal;
    float load = 0;  // N the spring pushes with, pressing the tyre on the ground
};

// Probes `wheel` of `self` for this step. `primed` is false on the first step, when the wheel has
// no compression of its own to measure the damper's speed from. False when the tyre is in the air.
bool probeWheel(Wheel& wheel, PhysicsSystem& physics, const RigidBody& self, Vector3 up,
                const SpringRates& rates, float dt, bool primed, WheelContact& contact);

}  // namespace pv
