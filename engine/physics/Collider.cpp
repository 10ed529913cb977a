/*
 * Registers the fields colliders share, finds the body a collider belongs to, and keeps physics
 * membership in step with the component being enabled or disabled.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace pv {

PV_COMPONENT(Collider) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

RigidBody* Collider::attachedRigidbody() const {
    // Disabled bodies are passed over, so an active one further up can still be found.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (RigidBody* b : t->owner()->getComponents<RigidBody>())
            if (b->isActiveAndEnabled()) return b;
    return nullptr;
}

void Collider::onEnable() {
    if (auto* s = engine().system<PhysicsSystem>()) s->addCollider(*this);
}

void Collider::onDisable() {
    if (auto* s = engine().system<PhysicsSystem>()) s->removeCollider(*this);
}

}  // namespace pv
