/*
 * Forwards velocities, forces and queries to the Bullet body held in the physics system's record,
 * which state_ points to. Enabling and disabling the component register and unregister it with
 * that system. While there is no Bullet body, velocity and force calls gather in the pending
 * fields instead, and reads answer from those fields and the transform. Writes go through
 * dynamicBody and leave a kinematic body alone, while reads, waking and the sleep test go through
 * anyBody and so work on kinematic bodies too.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSystem.h"

namespace pv {

using namespace physics;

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

namespace {
// The Bullet body when it is in a world and moved by physics.
btRigidBody* dynamicBody(void* state) {
    auto* r = static_cast<BodyRec*>(state);
    return r && r->rb && !r->kinematic ? r->rb : nullptr;
}
// Unlike dynamicBody, this also returns a kinematic body; null state or a record without a Bullet
// body gives null.
btRigidBody* anyBody(void* state) {
    auto* r = static_cast<BodyRec*>(state);
    return r ? r->rb : nullptr;
}
}  // namespace

PhysicsSystem* RigidBody::system() const { return engine().system<PhysicsSystem>(); }

void RigidBody::onEnable() {
    if (auto* s = system()) s->addBody(*this);
}

void RigidBody::onDisable() {
    if (auto* s = system()) s->removeBody(*this);
}

void RigidBody::setKinematic(bool on) {
    // The field is set before the system is told, so kinematicChanged finds the new value on the
    // component. Without a record only the field changes.
    kinematic = on;
    if (state_)
        if (auto* s = system()) s->kinematicChanged(*this);
}

Vector3 RigidBody::velocity() const {
    if (btRigidBody* rb = anyBody(state_)) return toPv(rb->getLinearVelocity());
    // A kinematic body reports zero here even when a velocity was stored before it became
    // kinematic.
    return kinematic ? Vector3{} : pendingVelocity_;
}

void RigidBody::setVelocity(Vector3 v) {
    if (kinematic) return;
    if (btRigidBody* rb = dynamicBody(state_)) {
        rb->setLinearVelocity(toBt(v));
        // Bullet does not integrate a sleeping body, so without waking it the new velocity would
        // have no effect yet.
        rb->activate(true);
    } else {
        // Replaces what was stored, whereas addForce adds to it, so a velocity set after an
        // impulse discards that impulse.
        pendingVelocity_ = v;
    }
}

Vector3 RigidBody::angularVelocity() const {
    if (btRigidBody* rb = anyBody(state_)) return toPv(rb->getAngularVelocity());
    return kinematic ? Vector3{} : pendingAngularVelocity_;
}

void RigidBody::setAngularVelocity(Vector3 w) {
    if (kinematic) return;
    if (btRigidBody* rb = dynamicBody(state_)) {
        rb->setAngularVelocity(toBt(w));
        rb->activate(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vector3 RigidBody::worldCenterOfMass() const {
    if (btRigidBody* rb = anyBody(state_)) return toPv(rb->getCenterOfMassPosition());
    return transform().transformPoint(centerOfMass);
}

Vector3 RigidBody::pointVelocity(Vector3 p) const {
    // Bullet wants the offset from the centre of mass in world axes, not a point in the body's
    // local space.
    if (btRigidBody* rb = anyBody(state_))
        return toPv(rb->getVelocityInLocalPoint(toBt(p) - rb->getCenterOfMassPosition()));
    // Spin adds w x r: with w = (0, 2, 0) and r = (1, 0, 0) the point gains (0, 0, -2).
    return velocity() + Vector3::cross(angularVelocity(), p - worldCenterOfMass());
}

void RigidBody::addForce(Vector3 f, ForceMode mode) {
    if (kinematic) return;
    // The floor keeps f / m finite for a zero or negative mass: an impulse of 1 on mass 0 gives a
    // velocity change of 1000.
    float m = mass > 1e-3f ? mass : 1e-3f;
    btRigidBody* rb = dynamicBody(state_);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // Bullet divides by mass when it integrates, so an acceleration is multiplied by it
            // first: 3 on mass 2 becomes a force of 6.
            Vector3 force = mode == ForceMode::Force ? f : f * m;
            if (rb) rb->applyCentralForce(toBt(force));
            else pendingForce_ += force;
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vector3 dv = mode == ForceMode::Impulse ? f / m : f;
            // setLinearVelocity does not apply the linear factor itself, so the change is
            // multiplied by it here; otherwise a push would move the body along a frozen axis. An
            // impulse of 10 on mass 4 adds 2.5 on a free axis.
            if (rb) rb->setLinearVelocity(rb->getLinearVelocity() + toBt(dv) * rb->getLinearFactor());
            else pendingVelocity_ += dv;
            break;
        }
    }
    if (rb) rb->activate();
}

void RigidBody::addRelativeForce(Vector3 f, ForceMode mode) { addForce(transform().transformDirection(f), mode); }

void RigidBody::addForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
    if (kinematic) return;
    btRigidBody* rb = dynamicBody(state_);
    if (!rb) {
        addForce(f, mode);  // not in a world yet: the push without its turn
        return;
    }
    // The lever arm from the centre of mass; Bullet derives the torque from it, so a push through
    // the centre causes no turn.
    btVector3 rel = toBt(p) - rb->getCenterOfMassPosition();
    float m = mass > 1e-3f ? mass : 1e-3f;
    switch (mode) {
        case ForceMode::Force: rb->applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: rb->applyForce(toBt(f * m), rel); break;
        case ForceMode::Impulse: rb->applyImpulse(toBt(f), rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(toBt(f * m), rel); break;
    }
    rb->activate();
}

void RigidBody::addTorque(Vector3 t, ForceMode mode) {
    if (kinematic) return;
    btRigidBody* rb = dynamicBody(state_);
    if (!rb) {
        if (mode == ForceMode::Force || mode == ForceMode::Acceleration) pendingTorque_ += t;
        else pendingAngularVelocity_ += t;
        return;
    }
    btVector3 v = toBt(t);
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(v); break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(v); break;
        // The mass-free modes ignore the body's inertia: the value is the change of spin itself.
        case ForceMode::Acceleration: rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * v); break;
        case ForceMode::VelocityChange:
            // As with linear velocity, the setter skips the angular factor, so it is applied here
            // to keep frozen rotation axes still.
            rb->setAngularVelocity(rb->getAngularVelocity() + v * rb->getAngularFactor());
            break;
    }
    rb->activate();
}

void RigidBody::movePosition(Vector3 p) { transform().setPosition(p); }
void RigidBody::moveRotation(Quaternion q) { transform().setRotation(q); }

// At the centre of mass this is 1 / mass: for mass 4 it is 0.25, so stopping a speed of 2 takes an
// impulse of -8. Off centre the turning term can raise it. The direction must have unit length,
// and callers must check for 0 before dividing.
float RigidBody::impulseDenominator(Vector3 p, Vector3 dir) const {
    btRigidBody* rb = dynamicBody(state_);
    if (!rb) return 0;
    return float(rb->computeImpulseDenominator(toBt(p), toBt(dir)));
}

bool RigidBody::simulated() const { return dynamicBody(state_) != nullptr; }

void RigidBody::wakeUp() {
    // The forced flag matters for kinematic bodies, which a plain activate() skips.
    if (btRigidBody* rb = anyBody(state_)) rb->activate(true);
}

bool RigidBody::isSleeping() const {
    btRigidBody* rb = anyBody(state_);
    // A body that is not in physics counts as not sleeping.
    return rb && !rb->isActive();
}

}  // namespace pv
