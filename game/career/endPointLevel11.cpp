/*
 * Settles a race by the tag of whatever enters the trigger. Each branch first asks the manager to
 * complete or fail the attempt and leaves if it refuses, so a later arrival does not overturn the
 * result.
 */
#include "game/career/endPointLevel11.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"
#include "game/career/cutscene11.h"

namespace pv {

PV_COMPONENT(endPointLevel11) {
    t.field("l11", &endPointLevel11::l11).field("enmy", &endPointLevel11::enmy);
}

void endPointLevel11::onTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag;
    if (tag != "Player" && tag != "Enemy") return;
    guarded([&] {
        GameManager& gm = career::manager();
        if (tag == "Player") {
            if (!gm.complete()) return;
            career::setKinematic(other, true);
            // The win hides the rivals listed in l11, while the loss below stops those in enmy; a
            // rival has to be in both lists to be handled in both outcomes.
            for (auto& rival : l11->enemy) rival->setActive(false);
            career::setMasterVolume(0);
        }
        if (tag == "Enemy") {
            log().debug("123");
            if (!gm.fail(FailReason::RivalFirst)) return;
            for (auto& rival : enmy) career::setFollower(*rival, false);
            // Here other is the rival's collider, so the bus has to be found through the engine.
            career::setPlayerKinematic(engine(), true);
            career::setMasterVolume(0);
        }
    });
}

}  // namespace pv
