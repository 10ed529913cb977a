#include "game/career/CareerMapTarget.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/vehicle/MiniMapMarker.h"

namespace pv {

PV_COMPONENT(CareerMapTarget) {
    t.field("marker", &CareerMapTarget::marker)
        .field("map", &CareerMapTarget::map)
        .field("cam", &CareerMapTarget::cam);
}

void CareerMapTarget::update() {
    guarded([&] {
        cam->setEnabled(map->activeInHierarchy());
        SceneObject* goal = engine().findWithTag("StartPoint");
        // With no target the marker would fall back to the nearest tagged object it gathered.
        marker->target = goal ? &goal->transform() : nullptr;
        marker->gameObject().setActive(goal != nullptr);
    });
}

}  // namespace pv
