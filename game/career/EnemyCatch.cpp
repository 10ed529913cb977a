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
    guarded("Start", [&] { abc->setActive(true); });
}

void EnemyCatch::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Enemy") return;
    guarded("OnTriggerEnter", [&] {
        career::setFollower(gameObject(), false);
        FailPanel->setActive(true);
        career::setPlayerKinematic(engine(), true);
        career::setMasterVolume(0);
    });
}

void EnemyCatch::onCollisionEnter(Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Player") return;
    guarded("OnCollisionEnter", [&] {
        imge->setFillAmount(imge->fillAmount() - kRamDamage);
        if (imge->fillAmount() < kRamDamage) {
            GameManager& gm = career::manager();
            gm.hud_Canvas->setActive(false);
            gm.vico_Canvas->setActive(false);
            career::setMasterVolume(0);
            gm.LevelComplete();
            career::setKinematic(*collision.gameObject, true);
            career::setFollower(gameObject(), false);
            abc->setActive(false);
        }
    });
}

}  // namespace pv
