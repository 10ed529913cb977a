/*
 * Swaps the driving controls for the cannon controls that match the active bus, once the player's
 * bus arrives and while the attempt is still running.
 */
#include "game/career/Level9.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/ArrowDirection.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(Level9) {
    t.field("gm", &Level9::gm)
        .field("carControls", &Level9::carControls)
        .field("firecontrol1", &Level9::firecontrol1)
        .field("firecontrol2", &Level9::firecontrol2)
        .field("firecontrol3", &Level9::firecontrol3)
        .field("stratpoint", &Level9::stratpoint);
}

void Level9::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        // After the end of the attempt no cannon controls may appear behind a result panel.
        if (!gm->running()) return;
        carControls->setActive(false);
        // The manager activates one bus at scene start, so one branch applies. The numbering runs
        // backwards: Cars[2] takes firecontrol1 and Cars[0] takes firecontrol3.
        if (gm->Cars[2]->activeInHierarchy())
            firecontrol1->setActive(true);
        else if (gm->Cars[1]->activeInHierarchy())
            firecontrol2->setActive(true);
        else if (gm->Cars[0]->activeInHierarchy())
            firecontrol3->setActive(true);
        stratpoint->setActive(false);
        ArrowDirection::Check = false;
    });
}

}  // namespace pv
