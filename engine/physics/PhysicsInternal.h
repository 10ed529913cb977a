#pragma once
// The physics system's records behind Collider::state_ and RigidBody::state_ (engine/physics only).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class Collider;
class RigidBody;

namespace physics {

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 toPv(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quaternion toPv(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

// Collision groups. Bullet's defaults put kinematic and static objects in one group that never
// pairs with itself; ours pair a kinematic body with static triggers, and nothing else static.
enum Group : int {
    GStatic = 1,         // collider without a body
    GKinematic = 2,      // kinematic body's compound
    GDynamic = 4,        // dynamic body's compound
    GTriggerStatic = 8,  // trigger without a body
    GTriggerBody = 16,   // trigger that belongs to a body
    GSolid = GStatic | GKinematic | GDynamic,
    GAll = 31,
};
constexpr int maskFor(int group) {
    switch (group) {
        case GStatic: return GDynamic | GTriggerBody;
        case GKinematic: return GDynamic | GTriggerStatic | GTriggerBody;
        case GDynamic: return GAll;
        case GTriggerStatic: return GKinematic | GDynamic | GTriggerBody;
        default: return GAll;  // GTriggerBody
    }
}

struct BodyRec;
struct ColliderRec;

// What a Bullet collision object stands for (its user pointer).
struct Owner {
    BodyRec* body = nullptr;          // the body it belongs to
    ColliderRec* collider = nullptr;  // null for a body's compound (see BodyRec::colliders)
};

struct ColliderRec {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    uint32_t serial = 0;
    size_t slot = 0;                       // index in the system's list
    BodyRec* body = nullptr;               // null: static
    bool trigger = false;
    btCollisionShape* shape = nullptr;     // owned
    bool shapeForDynamic = false;
    uint64_t signature = 0;
    Vector3 scale{1, 1, 1};
    btCollisionObject* object = nullptr;   // own object (static colliders and triggers), owned
    Owner owner;
    int childIndex = -1;                   // in the body's compound
    uint64_t poseVersion = 0;              // transform version last given to `object`
    bool needsRebuild = true;
    bool inCompound() const { return body && !trigger; }
};

struct BodyRec {
    RigidBody* body = nullptr;
    Ref<RigidBody> ref;
    uint32_t serial = 0;
    size_t slot = 0;
    btRigidBody* rb = nullptr;             // owned
    btCompoundShape* compound = nullptr;   // owned; children are the colliders' shapes
    Owner owner;
    std::vector<ColliderRec*> colliders;   // compound children, in child order
    std::vector<ColliderRec*> triggers;
    bool kinematic = false;
    bool needsRebuild = true;
    uint64_t writtenVersion = 0;           // transform version right after the last sync
    Vector3 comLocal;                      // centre of mass relative to the object, scaled
    Vector3 prevPos, curPos;               // object poses of the last two steps (drawing)
    Quaternion prevRot, curRot;
    Vector3 preStepVelocity;
    // Kinematic bodies: the pose last taken from the transform, when, and the velocity it gave.
    btTransform samplePose;
    double sampleTime = -1;
    btVector3 sampleLinear{0, 0, 0}, sampleAngular{0, 0, 0};
    // Values last given to Bullet, to notice changes of the component's fields.
    float mass = -1;
    bool useGravity = true;
    int freeze = -1;
    Vector3 centerOfMass;
    btVector3 inertia{0, 0, 0};
};

}  // namespace physics
}  // namespace pv
