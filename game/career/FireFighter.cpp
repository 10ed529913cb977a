#include "game/career/FireFighter.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/career/GameManager.h"
#include "game/career/Level9.h"
#include "game/career/level12.h"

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

bool FireFighter::out() const {
    return p && !p->emissionEnabled;
}

void FireFighter::onTriggerStay(Collider& other) {
    if (other.gameObject().tag != "WaterPipe") return;
    guarded([&] {
        if (!gm->running() || out()) return;
        for (ParticleSystem* flames : {p.require(), p1.require(), p2.require()})
            flames->maxParticles = std::max(0, flames->maxParticles - 1);
        // The first touch sets the time the flames go out, however long the spraying lasts.
        if (!isCallPending("partical")) callLater("partical", kFlamesOutDelay);
    });
}

void FireFighter::partical() {
    guarded([&] {
        if (!gm->running()) return;
        p->emissionEnabled = false;
        p1->emissionEnabled = false;
        p2->emissionEnabled = false;
        if (!checker) {
            callLater("wait", kEndDelay);
            checker = true;
        }
    });
}

void FireFighter::wait() {
    guarded([&] { endFireLevel(*gm, *pipe, *water, *lv); });
}

namespace {
// Every fire that leads up from the same arrival `lv` (the fires of one level), hidden ones
// included: a fire is never hidden to put it out.
bool allFiresOut(Level9& lv) {
    Scene* scene = lv.engine().activeScene();
    if (!scene) return true;
    for (SceneObject* root : scene->roots()) {
        if (!root) continue;
        for (FireFighter* f : root->getComponentsInChildren<FireFighter>(true))
            if (f->lv == &lv && !f->out()) return false;
        for (level12* f : root->getComponentsInChildren<level12>(true))
            if (f->lv == &lv && !f->out()) return false;
    }
    return true;
}
}  // namespace

void endFireLevel(GameManager& gm, SceneObject& pipe, ParticleSystem& water, Level9& lv) {
    if (!gm.running() || !allFiresOut(lv)) return;
    pipe.setActive(false);
    water.emissionEnabled = false;
    lv.firecontrol1->setActive(false);
    lv.firecontrol2->setActive(false);
    lv.firecontrol3->setActive(false);
    lv.carControls->setActive(true);
    // Last, so that the driving controls shown just now go with the other canvases behind the
    // complete panel.
    gm.complete();
}

}  // namespace pv
