/*
 * Reacts to a pedestrian entering the trigger by switching off, in turn, his collider, his walk
 * animation and the route follower on his parent.
 */
#include "game/career/CivilHit.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animation.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv {

PV_COMPONENT(CivilHit) {
    t.field("hitsound", &CivilHit::hitsound);
}

void CivilHit::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Man") return;
    guarded([&] {
        hitsound->play();
        // Done before the lookups that can throw, so a man with an incomplete setup still stops
        // colliding.
        other.setEnabled(false);
        SceneObject& man = other.gameObject();
        Animation* walk = man.getComponent<Animation>();
        if (!walk) throw MissingReference(man.name + " has no animation");
        walk->setEnabled(false);
        // The man himself only plays the walk; his parent is what moves along the route, so both
        // must be stopped.
        Transform* parent = man.transform().parent();
        if (!parent) throw MissingReference(man.name + " has no parent");
        WaypointFollower* route = parent->gameObject().getComponent<WaypointFollower>();
        if (!route) throw MissingReference(parent->gameObject().name + " has no waypoint follower");
        route->setEnabled(false);
    });
}

}  // namespace pv
