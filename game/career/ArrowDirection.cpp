#include "game/career/ArrowDirection.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

bool ArrowDirection::Check = true;

PV_COMPONENT(ArrowDirection) {
    t.optionalField("target", &ArrowDirection::target).staticField("Check", &ArrowDirection::Check, true);
}

// Each attempt starts in follow mode; the fire-fighting arrival may end it for that attempt.
void ArrowDirection::onLoad() {
    Check = true;
}

void ArrowDirection::update() {
    guarded([&] {
        if (Check) {
            SceneObject* marker = engine().findWithTag("StartPoint");
            if (!marker) return;
            target = &marker->transform();
        }
        if (!target) return;
        transform().lookAt(target->position(), Vector3::up());
    });
}

}  // namespace pv
