/*
 * Wins the level for the first "Enemy" to enter, then stops both vehicles through l13 and mutes
 * the sound.
 */
#include "game/career/endpointLevel13.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"
#include "game/career/Level13.h"

namespace pv {

PV_COMPONENT(endpointLevel13) {
    t.field("gm", &endpointLevel13::gm).field("l13", &endpointLevel13::l13);
}

void endpointLevel13::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Enemy") return;
    guarded([&] {
        // Either vehicle can get here; once the attempt is over this is false, and the second
        // arrival changes nothing.
        if (!gm->complete()) return;
        career::setFollower(*l13->Enemy, false);
        career::setFollower(*l13->Enemy1, false);
        career::setMasterVolume(0);
    });
}

}  // namespace pv
