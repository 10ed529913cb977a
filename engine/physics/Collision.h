#pragma once
// What a collision or ray cast reports. Pointers are valid during the callback only.
#include <vector>

#include "engine/core/Math.h"

namespace pv {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point;               // world
    Vector3 normal;              // world, pointing from the other collider toward this one
    float separation = 0;        // negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Sent to both sides of a contact; each side sees the other in `collider`/`gameObject`/`rigidbody`.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    SceneObject* gameObject = nullptr;   // the other collider's object
    RigidBody* rigidbody = nullptr;      // the other collider's body, may be null
    Transform* transform = nullptr;      // the other body's object's transform (or the collider's)
    Vector3 relativeVelocity;            // other's velocity minus this one's, just before the step
    std::vector<ContactPoint> contacts;  // empty on exit

    int contactCount() const { return int(contacts.size()); }
    // First contact, or a zero point when there is none (exit).
    ContactPoint contact(int i = 0) const { return i >= 0 && i < int(contacts.size()) ? contacts[size_t(i)] : ContactPoint{}; }
};

}  // namespace pv
