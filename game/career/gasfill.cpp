#include "game/career/gasfill.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(gasfill) {
    t.field("img", &gasfill::img).field("game", &gasfill::game);
}

void gasfill::onTriggerStay(Collider& other) {
    if (completed_ || other.gameObject().tag != "Player") return;
    guarded([&] {
        // A bus frozen at the pump by a failure fills nothing more.
        if (!career::manager().running()) return;
        game->setActive(true);
        img->setFillAmount(img->fillAmount() + time().fixedDeltaTime * kFillPerSecond);
        if (img->fillAmount() == 1) {
            // The frozen bus stays in the volume: the pump pays out once.
            completed_ = true;
            if (!career::manager().complete()) return;
            career::setMasterVolume(0);
            career::setKinematic(other, true);
            game->setActive(false);
        }
    });
}

void gasfill::onTriggerExit(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        img->setFillAmount(img->fillAmount() - kLeavePenalty);
        game->setActive(false);
    });
}

}  // namespace pv
