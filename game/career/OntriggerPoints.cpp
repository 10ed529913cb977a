/*
 * Writes a debug line when a collider tagged "EndPoint" enters the trigger; it changes no game
 * state.
 */
#include "game/career/OntriggerPoints.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace pv {

PV_COMPONENT(OntriggerPoints) {}

void OntriggerPoints::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "EndPoint") return;
    log().debug("collided");
}

}  // namespace pv
