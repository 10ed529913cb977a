/*
 * Ends the level when the bus enters the trigger; sound and bus are touched only if the manager
 * accepts the completion, so a refused one changes nothing.
 */
#include "game/career/EndPointLevel3.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(EndPointLevel3) {}

void EndPointLevel3::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        if (!career::manager().complete()) return;
        career::setMasterVolume(0);
        career::setKinematic(other, true);
    });
}

}  // namespace pv
