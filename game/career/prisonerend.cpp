/*
 * Loses the level through gm when the object tagged "StartPoint" enters the trigger; other tags,
 * the bus's "Player" included, are ignored.
 */
#include "game/career/prisonerend.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(prisonerend) {
    t.field("gm", &prisonerend::gm);
}

void prisonerend::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "StartPoint") return;
    guarded([&] { gm->fail(FailReason::PrisonerEscaped); });
}

}  // namespace pv
