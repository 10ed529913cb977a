#include "game/career/FireFighter.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/career/GameManager.h"
#include "game/career/Level9.h"

namespace pv {

PV_COMPONENT(FireFighter) {
    t.field("p", &FireFighter::p)
        .field("p1", &FireFighter::p1)
        .field("p2", &FireFighter::p2)
        .field("water", &FireFighter::water)
        .field("gm", &FireFighter::gm)
        .field("pipe", &FireFighter::pipe)
        .field("lv", &FireFighter::lv)
        .field("checker", &FireFighter::checker)
        .op("partical", &FireFighter::partical)
        .op("wait", &FireFighter::wait);
}

void FireFighter::onTriggerStay(Collider& other) {
    guarded("OnTriggerStay", [&] {
        if (other.gameObject().tag == "WaterPipe") {
            for (ParticleSystem* flames : {p.require(), p1.require(), p2.require()})
                flames->maxParticles = std::max(0, flames->maxParticles - 1);
            callLater("partical", kFlamesOutDelay);
        }
        if (!p->emissionEnabled && !checker) {
            callLater("wait", kEndDelay);
            checker = true;
        }
    });
}

void FireFighter::partical() {
    guarded("partical", [&] {
        p->emissionEnabled = false;
        p1->emissionEnabled = false;
        p2->emissionEnabled = false;
    });
}

void FireFighter::wait() {
    guarded("wait", [&] { endFireLevel(*gm, *pipe, *water, *lv); });
}

void endFireLevel(GameManager& gm, SceneObject& pipe, ParticleSystem& water, Level9& lv) {
    if (GameManager::completecheck) return;
    pipe.setActive(false);
    water.emissionEnabled = false;
    lv.firecontrol1->setActive(false);
    lv.firecontrol2->setActive(false);
    lv.firecontrol3->setActive(false);
    lv.carControls->setActive(true);
    // Last, so that the driving controls shown just now go with the other canvases behind the
    // complete panel.
    gm.LevelComplete();
}

}  // namespace pv
