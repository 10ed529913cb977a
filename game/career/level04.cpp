/*
 * Opens the chase when the bus enters: the markers are swapped, then Enemy's follower is switched
 * on. endpointLevel04 is the other end of it, where an "Enemy" arriving loses the level.
 */
#include "game/career/level04.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(level04) {
    t.field("EndPoint", &level04::EndPoint)
        .field("StartPoint", &level04::StartPoint)
        .field("Enemy", &level04::Enemy);
}

void level04::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        EndPoint->setActive(true);
        StartPoint->setActive(false);
        career::setFollower(*Enemy, true);
    });
}

}  // namespace pv
