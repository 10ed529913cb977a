#pragma once
// Base of every collider. A collider on an object that has a RigidBody, or under one, belongs to that
// body (non-trigger colliders join its compound shape); any other collider is static. A trigger
// reports overlaps (onTriggerEnter/Stay/Exit) instead of colliding.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;

namespace pv {

class RigidBody;
class PhysicsSystem;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // in the object's local space

    // The body this collider belongs to (its own object's or the nearest ancestor's), or null.
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    // Physics internals: a new Bullet shape for this collider at the given world scale (caller owns it).
    virtual btCollisionShape* createShape(Vector3 lossyScale, bool forDynamicBody) const = 0;
    // Something that decides the shape changed (size, radius, ...): the shape is rebuilt before the next step.
    virtual uint64_t shapeSignature() const = 0;
    uint32_t serial() const { return serial_; }
    // The physics system's record, null while the collider is not in physics.
    void* physicsState() const { return state_; }

private:
    friend class PhysicsSystem;
    uint32_t serial_ = 0;     // registration order: keeps contact dispatch deterministic
    void* state_ = nullptr;   // the physics system's record
};

}  // namespace pv
