/*
 * Copies the bus's place and heading in lateUpdate.
 */
#include "game/vehicle/MiniMap.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(MiniMap) {
    t.field("player", &MiniMap::player);
}

void MiniMap::lateUpdate() {
    Transform& self = transform();
    const Transform& bus = *player;
    Vector3 at = bus.position();
    self.setPosition({at.x, self.position().y, at.z});
    // The bus's pitch and roll are left out, so a slope doesn't tilt the map.
    self.setRotation(Quaternion::euler(90, bus.eulerAngles().y, 0));
}

}  // namespace pv
