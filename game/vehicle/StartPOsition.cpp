/*
 * Copies this object's position and rotation onto three transforms, once, at start.
 */
#include "game/vehicle/StartPOsition.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(StartPOsition) {
    t.field("player", &StartPOsition::player);
}

void StartPOsition::onStart() {
    const Transform& self = transform();
    // The count is fixed, so player needs at least three entries.
    for (long i = 0; i < 3; ++i) player[i]->setPositionAndRotation(self.position(), self.rotation());
}

}  // namespace pv
