/*
 * Decides a chase from two contacts on the pursued vehicle: a trigger with an "Enemy" object loses
 * it, and collisions with the bus wear down the bar until it is won. Both endings ask the manager
 * first and stop there if it refuses.
 */
#include "game/career/EnemyCatch.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/ui/Image.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(EnemyCatch) {
    t.field("FailPanel", &EnemyCatch::FailPanel)
        .field("imge", &EnemyCatch::imge)
        .field("abc", &EnemyCatch::abc);
}

void EnemyCatch::onStart() {
    guarded([&] { abc->setActive(true); });
}

void EnemyCatch::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Enemy") return;
    guarded([&] {
        if (!career::manager().fail(FailReason::ThiefGotAway)) return;
        career::setFollower(gameObject(), false);
        // The level's own fail panel, when the scene gives the chase one of its own.
        FailPanel->setActive(true);
        career::setPlayerKinematic(engine(), true);
        career::setMasterVolume(0);
    });
}

void EnemyCatch::onCollisionEnter(Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Player") return;
    guarded([&] {
        GameManager& gm = career::manager();
        if (!gm.running()) return;  // a ram behind the fail panel counts for nothing
        imge->setFillAmount(imge->fillAmount() - kRamDamage);
        // Tested after the damage is taken: from a fill of 0.5 one ram leaves about 0.3 and the
        // chase goes on, the next leaves about 0.1 and wins.
        if (imge->fillAmount() < kRamDamage) {
            if (!gm.complete()) return;
            career::setMasterVolume(0);
            career::setKinematic(*collision.gameObject, true);
            career::setFollower(gameObject(), false);
            abc->setActive(false);
        }
    });
}

}  // namespace pv
