/*
 * Swaps the start marker for the end marker when the player's bus enters the trigger; other
 * colliders are ignored by their tag.
 */
#include "game/career/Level6.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace pv {

PV_COMPONENT(Level6) {
    t.field("EndPoint", &Level6::EndPoint).field("StartPoint", &Level6::StartPoint);
}

void Level6::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        EndPoint->setActive(true);
        StartPoint->setActive(false);
    });
}

}  // namespace pv
