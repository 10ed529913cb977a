/*
 * Looks up the component or object a career script needs and changes it in one step, throwing
 * before anything is changed when a lookup fails. The kinematic setters all end in bodyOf, and the
 * player variant first finds the bus by its tag.
 */
#include "game/career/CareerRules.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/career/GameManager.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv::career {

RigidBody& bodyOf(SceneObject& object) {
    RigidBody* rb = object.getComponent<RigidBody>();
    if (!rb) throw MissingReference(object.name + " has no rigid body");
    return *rb;
}

RigidBody& bodyOf(Collider& collider) {
    // The attached body comes first because a collider may sit on a child object that has no body
    // of its own.
    if (RigidBody* rb = collider.attachedRigidbody()) return *rb;
    return bodyOf(collider.gameObject());
}

void setKinematic(SceneObject& object, bool kinematic) {
    bodyOf(object).setKinematic(kinematic);
}
void setKinematic(Collider& collider, bool kinematic) {
    bodyOf(collider).setKinematic(kinematic);
}

SceneObject& activePlayer(const Engine& engine) {
    SceneObject* bus = engine.findWithTag("Player");
    if (!bus) throw MissingReference("no active object tagged Player");
    return *bus;
}

void setPlayerKinematic(const Engine& engine, bool kinematic) {
    setKinematic(activePlayer(engine), kinematic);
}

void setFollower(SceneObject& vehicle, bool enabled) {
    WaypointFollower* f = vehicle.getComponent<WaypointFollower>();
    if (!f) throw MissingReference(vehicle.name + " has no waypoint follower");
    f->setEnabled(enabled);
}

GameManager& manager() {
    return *GameManager::Instance.require();
}

void setMasterVolume(float volume) {
    // The volume is static, so a level that sets it to 0 leaves it there until something sets it
    // again.
    AudioListener::volume = volume;
}

}  // namespace pv::career
