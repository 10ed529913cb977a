/*
 * Fails the level with the river reason when the bus enters the trigger, then hides the HUD,
 * freezes the bus and mutes the sound.
 */
#include "game/career/WaterFail.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(WaterFail) {}

void WaterFail::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        GameManager& gm = career::manager();
        // False means the attempt was already over, so its result stays untouched.
        if (!gm.fail(FailReason::River)) return;
        gm.showDriving(false);
        career::setKinematic(other, true);
        career::setMasterVolume(0);
    });
}

}  // namespace pv
