/*
 * Hides arrow when the bus enters the trigger; nothing here shows it again, so repeat entries
 * change nothing.
 */
#include "game/career/trgr.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace pv {

PV_COMPONENT(trgr) {
    t.field("arrow", &trgr::arrow);
}

void trgr::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] { arrow->setActive(false); });
}

}  // namespace pv
