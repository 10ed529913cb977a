/*
 * Sets man's visibility afresh each frame from its distance to the active bus, keeping no earlier
 * state.
 */
#include "game/career/finddistance.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(finddistance) {
    t.field("man", &finddistance::man).optionalField("other", &finddistance::other);
}

void finddistance::update() {
    guarded([&] {
        other = &career::activePlayer(engine()).transform();
        // man's position is read while it is hidden too, which lets it reappear when the bus
        // returns; exactly 30 units counts as near.
        bool near = Vector3::distance(other->position(), man->transform().position()) <= kRadius;
        man->setActive(near);
    });
}

}  // namespace pv
