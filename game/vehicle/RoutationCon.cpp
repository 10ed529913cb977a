/*
 * Each update turns the object by speed times the frame's length: at 15, a 0.1 s frame gives 1.5
 * degrees.
 */
#include "game/vehicle/RoutationCon.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(RoutationCon) {
    t.field("speed", &RoutationCon::speed);
}

void RoutationCon::update() {
    transform().rotate(Vector3::up(), speed * time().deltaTime);
}

}  // namespace pv
