/*
 * Walks its object to the door by turning and stepping in update(), and destroys it on contact.
 */
#include "game/career/fallow.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace pv {

PV_COMPONENT(fallow) {
    t.optionalField("bus", &fallow::bus);
}

void fallow::update() {
    guarded([&] {
        bus = engine().findWithTag("HandleTrigger");
        transform().lookAt(bus->transform().position(), Vector3::up());
        // lookAt comes first, so forward already points at the door. At 30 fps frames60 is 2 and
        // the step is 0.04 units, the same 1.2 units a second as at 60 fps.
        transform().setPosition(transform().position() + transform().forward() * (kStepPerFrame * time().frames60));
    });
}

void fallow::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "HandleTrigger") return;
    // level8script::update notices this removal as an empty reference to the person and releases
    // the bus.
    guarded([&] { engine().destroy(&gameObject()); });
}

}  // namespace pv
