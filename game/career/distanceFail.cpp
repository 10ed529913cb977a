/*
 * Turns too large a gap between the active bus and object2 into a lost level. update() measures
 * the gap, refreshes the readout and then asks gm to fail. The two vehicles held by l13 are
 * stopped only if gm accepts that failure.
 */
#include "game/career/distanceFail.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"
#include "game/career/Level13.h"

namespace pv {

PV_COMPONENT(distanceFail) {
    t.field("object2", &distanceFail::object2)
        .field("gm", &distanceFail::gm)
        .field("l13", &distanceFail::l13)
        .optionalField("display", &distanceFail::display)
        .optionalField("readout", &distanceFail::readout);
}

void distanceFail::onEnable() {
    if (display) display->setActive(true);
}

void distanceFail::onDisable() {
    if (display) display->setActive(false);
}

void distanceFail::update() {
    guarded([&] {
        if (!gm->running()) return;
        player = &career::activePlayer(engine());
        float d = Vector3::distance(player->transform().position(), object2->transform().position());
        log().debug(std::to_string(d));
        // The cast drops the fraction, so 50.4 units reads "50 m / 50 m" although the test below
        // already counts it as lost; exactly 50 still passes.
        if (readout) readout->text = std::to_string(int(d)) + " m / " + std::to_string(int(kMaxDistance)) + " m";
        if (d > kMaxDistance && gm->fail(FailReason::EscortLost)) {
            career::setFollower(*l13->Enemy, false);
            career::setFollower(*l13->Enemy1, false);
        }
    });
}

}  // namespace pv
