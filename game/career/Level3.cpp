/*
 * Freezes the bus at the stop and swaps the start marker for the end marker, either at once or
 * through a delayed call to animation.
 */
#include "game/career/Level3.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(Level3) {
    t.field("EndPoint", &Level3::EndPoint)
        .field("StartPoint", &Level3::StartPoint)
        .field("anim", &Level3::anim)
        .optionalField("anima", &Level3::anima)
        .op("animation", &Level3::animation);
}

void Level3::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        career::setKinematic(other, true);
        // The clip decides the path and its length the delay, so anima must be set whenever anim
        // is. The early return keeps the end marker from showing before boarding is over.
        if (anim) {
            anima->setEnabled(true);
            callLater("animation", anim->length);
            return;
        }
        EndPoint->setActive(true);
        StartPoint->setActive(false);
    });
}

void Level3::animation() {
    guarded([&] {
        EndPoint->setActive(true);
        StartPoint->setActive(false);
    });
}

}  // namespace pv
