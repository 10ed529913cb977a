#include "game/vehicle/ActiveBusAnchor.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/vehicle/CarChange.h"
#include "packages/vehicle/BusController.h"

namespace pv {

PV_COMPONENT(ActiveBusAnchor) {
    t.optionalField("tuning", &ActiveBusAnchor::tuning);
}

void ActiveBusAnchor::follow() {
    SceneObject* current = bus_.get();
    if (!current || !current->activeInHierarchy() || current->tag != "Player") {
        // Only when the bus we follow is gone or hidden: no scene search on an ordinary frame.
        current = engine().findWithTag("Player");
        bus_ = Ref<SceneObject>(current);
        if (current && tuning)
            if (auto* controller = current->getComponent<BusController>())
                tuning->vico = Ref<BusController>(controller);
    }
    if (!current) return;
    const Transform& t = current->transform();
    transform().setPositionAndRotation(t.position(), t.rotation());
}

// Once after the physics steps moved the bus, and again before the followers read it.
void ActiveBusAnchor::update() {
    follow();
}
void ActiveBusAnchor::lateUpdate() {
    follow();
}

}  // namespace pv
