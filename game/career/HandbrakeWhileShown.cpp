/*
 * Each frame, looks for a shown panel and, if there is one, sends the tagged bus an input with the
 * handbrake on.
 */
#include "game/career/HandbrakeWhileShown.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "packages/vehicle/BusController.h"

namespace pv {

PV_COMPONENT(HandbrakeWhileShown) {
    t.field("panels", &HandbrakeWhileShown::panels);
}

void HandbrakeWhileShown::update() {
    guarded([&] {
        bool shown = false;
        for (auto& panel : panels) shown = shown || panel->activeInHierarchy();
        if (!shown) return;
        SceneObject* bus = engine().findWithTag("Player");
        if (!bus) return;
        // Sent again each frame while a panel is up; the input's other members keep their
        // defaults.
        if (auto* controller = bus->getComponent<BusController>()) controller->setInput({.handbrake = true});
    });
}

}  // namespace pv
