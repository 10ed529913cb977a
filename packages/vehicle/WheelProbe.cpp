/*
 * Turns one ray per wheel into a spring-damper load, keeping the compression on the wheel so the
 * next step can measure how fast it changes.
 */
#include "packages/vehicle/WheelProbe.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsSystem.h"
#include "packages/vehicle/Wheel.h"

namespace pv {

bool probeWheel(Wheel& wheel, PhysicsSystem& physics, const RigidBody& self, Vector3 up,
                const SpringRates& rates, float dt, bool primed, WheelContact& contact) {
    Vector3 mount = wheel.transform().position();
    float reach = wheel.suspensionTravel + wheel.radius;
    RaycastHit hit;
    float previous = wheel.compression;
    wheel.grounded = physics.raycast(mount, -up, reach, hit, PhysicsSystem::DefaultRaycastLayers, &self);
    if (!wheel.grounded) {
        wheel.compression = 0;
        wheel.load = 0;
        return false;
    }
    // With travel 0.3 and radius 0.5 the reach is 0.8: a hit at 0.6 gives 0.2.
    wheel.compression = Mathf::clamp(reach - hit.distance, 0.0f, wheel.suspensionTravel);
    float speed = primed ? (wheel.compression - previous) / dt : 0.0f;
    float force = rates.spring * wheel.compression + rates.damper * speed;
    // Fast rebound can make the sum negative; the floor of 0 stops the spring pulling the body
    // down.
    force = Mathf::clamp(force, 0.0f, rates.maxForce);
    wheel.load = force;
    contact = {hit.point, hit.normal, force};
    return true;
}

}  // namespace pv
