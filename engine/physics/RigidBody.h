#pragma once
// A body moved by physics (dynamic) or by its transform (kinematic). Its colliders are the
// non-trigger colliders on its object and on children that have no body of their own.
// Velocities are world-space, angular velocity in radians per second.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ForceMode.h"

namespace pv {

class PhysicsSystem;

class RigidBody : public Component {
public:
    float mass = 1.0f;             // kg
    float drag = 0.0f;             // linear damping, 1/s
    float angularDrag = 0.05f;     // angular damping, 1/s
    bool useGravity = true;
    bool kinematic = false;        // read by isKinematic(); change it through setKinematic()
    Vector3 centerOfMass;          // local to the object; the bus lowers it so it cannot roll over
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::Interpolate;
    float friction = 0.5f;
    float bounciness = 0.0f;

    bool isKinematic() const { return kinematic; }
    // Safe at any time, a contact handler included: a kinematic body stops and follows its transform.
    void setKinematic(bool on);

    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 w);
    // Velocity of a world point moving with the body.
    Vector3 pointVelocity(Vector3 worldPoint) const;
    Vector3 worldCenterOfMass() const;

    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Kinematic bodies: move to a pose this step (same as setting the transform).
    void movePosition(Vector3 p);
    void moveRotation(Quaternion q);
    // 1 / effective mass of the body at a world point along a direction (0 when not simulated):
    // the impulse that stops a point's velocity v along dir is -v / impulseDenominator.
    float impulseDenominator(Vector3 worldPoint, Vector3 direction) const;
    // True once the body is in the physics world and moved by it (not kinematic).
    bool simulated() const;
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;
    // The physics system's record, null while the body is not in physics.
    void* physicsState() const { return state_; }

private:
    friend class PhysicsSystem;
    PhysicsSystem* system() const;
    // Values kept while the body is not in a world yet (set before the first step).
    Vector3 pendingVelocity_, pendingAngularVelocity_;
    Vector3 pendingForce_, pendingTorque_;       // per-step forces (N, N·m)
    uint32_t serial_ = 0;
    void* state_ = nullptr;
};

}  // namespace pv
