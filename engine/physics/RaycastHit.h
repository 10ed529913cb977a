#pragma once
#include "engine/core/Math.h"

namespace pv {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;      // the collider hit (a child of a body's compound included)
    RigidBody* rigidbody = nullptr;    // its body, may be null
    Transform* transform = nullptr;    // the body's transform when there is one, else the collider's
    SceneObject* gameObject() const;   // the object of `transform`
};

}  // namespace pv
