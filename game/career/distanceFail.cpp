#include "game/career/distanceFail.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"
#include "game/career/Level13.h"

namespace pv {

PV_COMPONENT(distanceFail) {
    t.field("object2", &distanceFail::object2)
        .field("gm", &distanceFail::gm)
        .field("l13", &distanceFail::l13);
}

void distanceFail::update() {
    guarded("Update", [&] {
        player = &career::activePlayer(engine());
        float d = Vector3::distance(player->transform().position(), object2->transform().position());
        log().debug(std::to_string(d));
        if (d > kMaxDistance) {
            gm->FailPanel->setActive(true);
            career::setFollower(*l13->Enemy, false);
            career::setFollower(*l13->Enemy1, false);
        }
    });
}

}  // namespace pv
