/*
 * Puts out a fire with one delayed call. onTriggerStay() starts the countdown at the jet's first
 * contact, and wait() marks the fire out and hands over to endFireLevel. The jet leaving the
 * volume does not stop the countdown.
 */
#include "game/career/level12.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/career/FireFighter.h"
#include "game/career/GameManager.h"
#include "game/career/Level9.h"

namespace pv {

PV_COMPONENT(level12) {
    t.field("water", &level12::water)
        .field("gm", &level12::gm)
        .field("pipe", &level12::pipe)
        .field("lv", &level12::lv)
        .optionalField("flames", &level12::flames)
        .op("wait", &level12::wait);
}

void level12::onTriggerStay(Collider& other) {
    if (other.gameObject().tag != "WaterPipe") return;
    guarded([&] {
        // Contact repeats while the jet stays, so without the pending test each repeat would queue
        // another wait().
        if (out_ || !gm->running() || isCallPending("wait")) return;
        callLater("wait", kEndDelay);
    });
}

void level12::wait() {
    guarded([&] {
        // The level may have ended during the 5 seconds.
        if (!gm->running()) return;
        // Set before endFireLevel, so that this fire already counts as out there.
        out_ = true;
        if (flames) flames->emissionEnabled = false;
        endFireLevel(*gm, *pipe, *water, *lv);
    });
}

}  // namespace pv
