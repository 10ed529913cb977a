/*
 * Starts the escort when the player's bus enters the trigger: the markers swap, both vehicles
 * begin to follow their routes, and the distance rule is switched on last.
 */
#include "game/career/Level13.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/distanceFail.h"

namespace pv {

PV_COMPONENT(Level13) {
    t.field("EndPoint", &Level13::EndPoint)
        .field("Enemy", &Level13::Enemy)
        .field("Enemy1", &Level13::Enemy1)
        .field("StartPoint", &Level13::StartPoint);
}

void Level13::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        EndPoint->setActive(true);
        StartPoint->setActive(false);
        career::setFollower(*Enemy, true);
        career::setFollower(*Enemy1, true);
        // The rule is looked up on Enemy1 only, so that object must carry a distanceFail; the
        // exception names the object.
        distanceFail* rule = Enemy1->getComponent<distanceFail>();
        if (!rule) throw MissingReference(Enemy1->name + " has no distanceFail");
        rule->setEnabled(true);
    });
}

}  // namespace pv
