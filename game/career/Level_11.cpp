/*
 * Sets up the race when the bus reaches the line: cutscene and finish appear, start marker and
 * barrier go, and the bus is frozen.
 */
#include "game/career/Level_11.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(Level_11) {
    t.field("StartPoint", &Level_11::StartPoint)
        .field("cutscene", &Level_11::cutscene)
        .field("endPoint", &Level_11::endPoint)
        .field("cubebarrer", &Level_11::cubebarrer);
}

void Level_11::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        cutscene->setActive(true);
        endPoint->setActive(true);
        StartPoint->setActive(false);
        cubebarrer->setActive(false);
        // cutscene11::Wait undoes this through setPlayerKinematic when the race begins.
        career::setKinematic(other, true);
    });
}

}  // namespace pv
