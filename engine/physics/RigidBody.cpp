#include "engine/physics/RigidBody.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsSystem.h"

namespace pv {

PV_COMPONENT(RigidBody) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("kinematic", &RigidBody::kinematic)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .field("freezeRotationX", &RigidBody::freezeRotationX)
        .field("freezeRotationY", &RigidBody::freezeRotationY)
        .field("freezeRotationZ", &RigidBody::freezeRotationZ)
        .field("freezePositionX", &RigidBody::freezePositionX)
        .field("freezePositionY", &RigidBody::freezePositionY)
        .field("freezePositionZ", &RigidBody::freezePositionZ)
        .field("interpolation", &RigidBody::interpolation)
        .field("friction", &RigidBody::friction)
        .field("bounciness", &RigidBody::bounciness);
}

PhysicsSystem* RigidBody::system() const { return engine().system<PhysicsSystem>(); }
void RigidBody::setKinematic(bool on) { kinematic = on; }
Vector3 RigidBody::velocity() const { return pendingVelocity_; }
void RigidBody::setVelocity(Vector3 v) { pendingVelocity_ = v; }
Vector3 RigidBody::angularVelocity() const { return pendingAngularVelocity_; }
void RigidBody::setAngularVelocity(Vector3 w) { pendingAngularVelocity_ = w; }
Vector3 RigidBody::pointVelocity(Vector3) const { return pendingVelocity_; }
Vector3 RigidBody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass); }
void RigidBody::addForce(Vector3, ForceMode) {}
void RigidBody::addForceAtPosition(Vector3, Vector3, ForceMode) {}
void RigidBody::addRelativeForce(Vector3, ForceMode) {}
void RigidBody::addTorque(Vector3, ForceMode) {}
void RigidBody::movePosition(Vector3 p) { transform().setPosition(p); }
void RigidBody::moveRotation(Quaternion q) { transform().setRotation(q); }
void RigidBody::wakeUp() {}
bool RigidBody::isSleeping() const { return false; }
void RigidBody::onEnable() {}
void RigidBody::onDisable() {}

}  // namespace pv
