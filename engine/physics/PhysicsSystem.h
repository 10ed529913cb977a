#pragma once
// The physics of the active scene on Bullet: one world per scene, rebuilt on each load, stepped once
// per fixed step (0.02 s of game time, so never while the time scale is 0). Before a step kinematic
// bodies and moved static colliders take their poses from their transforms; after it dynamic bodies
// write theirs back, touching pairs are collected and diffed against the previous step's, and the
// enter/stay/exit messages are dispatched once the step is over.
//
// Who hears what:
// - A pair is a trigger pair when either collider is a trigger; it reports only when one side has
//   a body (kinematic or dynamic). A solid pair reports only when one side is dynamic: kinematic
//   against static or kinematic never touches.
// - Each side's message goes to every loaded component (disabled ones included, as scripts that
//   switch themselves on in a handler expect) of the collider's object and, when different, of its
//   body's object. Hidden objects hear nothing.
// - A collider that leaves physics while touching (hidden, disabled, destroyed) sends the exit to
//   the other side at once, while it still exists; it hears nothing itself.
// - Handlers may hide, destroy or freeze anything: later events of the same step that name a
//   collider which left are dropped.
// Ray casts skip triggers, honour layer masks ("Ignore Raycast", layer 2, is left out by default)
// and report the object that carries the body. A collider moved to another parent keeps its place
// in its old body until colliders or bodies next come or go.
#include <cstdint>
#include <memory>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/PoseProvider.h"

class btDiscreteDynamicsWorld;

namespace pv {

class Collider;
class RigidBody;
namespace physics {
struct BodyRec;
struct ColliderRec;
}  // namespace physics

class PhysicsSystem : public EngineSystem, public PoseProvider {
public:
    static constexpr uint32_t AllLayers = 0xffffffffu;
    // Every layer but 2, "Ignore Raycast".
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);

    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    Vector3 gravity() const { return gravity_; }
    void setGravity(Vector3 g);

    // Closest non-trigger collider along the ray whose object's layer is in layerMask. A ray that
    // starts inside a collider does not hit that collider.
    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = DefaultRaycastLayers);
    // Same, also skipping every collider that belongs to `ignore` (a vehicle's own wheels' casts).
    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                 const RigidBody* ignore);

    // Steps physics now by dt as the engine's fixed step does (benchmarks and tests).
    void step(float dt);
    // Number of touching pairs after the last step.
    size_t touchingPairs() const;
    btDiscreteDynamicsWorld* bulletWorld();

    // PoseProvider: the blended pose of an object that carries an interpolated body.
    bool interpolatedPose(const SceneObject& obj, Vector3& position, Quaternion& rotation) const override;

    // EngineSystem
    int order() const override { return -100; }
    void sceneUnloading(Scene&) override;
    void sceneLoaded(Scene&) override;
    void fixedStep(float dt) override;

    // Called by the components.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void kinematicChanged(RigidBody& b);
    // Builds what is pending now, so a body has its Bullet object at once.
    void flush();

    struct Impl;

private:
    void rebuildBody(physics::BodyRec* b);
    void rebuildFree(physics::ColliderRec* c);
    void applyMass(physics::BodyRec* b);
    void moveKinematic(physics::BodyRec* b, float dt);
    void collectContacts();
    void dispatchEvents();

    Engine& engine_;
    Vector3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Impl> impl_;
};

}  // namespace pv
