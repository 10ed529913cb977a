/*
 * Fails the level through gm when an "Enemy" enters the trigger; the result of fail() is not
 * needed, as nothing else follows it.
 */
#include "game/career/endpointLevel04.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(endpointLevel04) {
    t.field("gm", &endpointLevel04::gm);
}

void endpointLevel04::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Enemy") return;
    guarded([&] { gm->fail(FailReason::ThiefGotAway); });
}

}  // namespace pv
