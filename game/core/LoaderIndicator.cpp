/*
 * Turns its object by a step scaled to frame time until the turn is over, then calls the subclass
 * hook on every later frame.
 */
#include "game/core/LoaderIndicator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(LoaderIndicator) { t.field("rotateSpeed", &LoaderIndicator::rotateSpeed); }

// Written as a negated test, so a rotation that is not a number also ends the turn.
bool LoaderIndicator::turnOver() const { return !(transform().rotation().z * 100.0f > -85.0f); }

void LoaderIndicator::update() {
    if (!turnOver()) transform().rotate(Vector3{0, 0, -(rotateSpeed * time().deltaTime)});
    else onTurnOver();
}

}  // namespace pv
