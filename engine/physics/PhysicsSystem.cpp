#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace pv {

struct PhysicsSystem::Impl {};

namespace {
[[maybe_unused]] const bool registered =
    registerEngineSystem("physics", [](Engine& e) { return std::make_unique<PhysicsSystem>(e); });
}

SceneObject* RaycastHit::gameObject() const { return transform ? transform->owner() : nullptr; }

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;
void PhysicsSystem::setGravity(Vector3 g) { gravity_ = g; }
bool PhysicsSystem::raycast(Vector3, Vector3, float, RaycastHit&, uint32_t) { return false; }
bool PhysicsSystem::raycast(Vector3, Vector3, float, RaycastHit&, uint32_t, const RigidBody*) { return false; }
void PhysicsSystem::step(float) {}
size_t PhysicsSystem::touchingPairs() const { return 0; }
btDiscreteDynamicsWorld* PhysicsSystem::bulletWorld() { return nullptr; }
bool PhysicsSystem::interpolatedPose(const SceneObject&, Vector3&, Quaternion&) const { return false; }
void PhysicsSystem::sceneUnloading(Scene&) {}
void PhysicsSystem::sceneLoaded(Scene&) {}
void PhysicsSystem::fixedStep(float dt) { step(dt); }
void PhysicsSystem::addCollider(Collider&) {}
void PhysicsSystem::removeCollider(Collider&) {}
void PhysicsSystem::addBody(RigidBody&) {}
void PhysicsSystem::removeBody(RigidBody&) {}
void PhysicsSystem::kinematicChanged(RigidBody&) {}
void PhysicsSystem::flush() {}

}  // namespace pv
