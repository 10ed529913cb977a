#include "game/career/Cutscen.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(Cutscen) {
    t.field("Cutscens", &Cutscen::Cutscens)
        .field("Player", &Cutscen::Player)
        .field("Playercam", &Cutscen::Playercam)
        .field("controle", &Cutscen::controle)
        .field("anim", &Cutscen::anim)
        .field("gm", &Cutscen::gm)
        .op("skip", &Cutscen::skip);
}

void Cutscen::onStart() {
    guarded("Start", [&] {
        gm->hud_Canvas->setActive(false);
        gm->vico_Canvas->setActive(false);
        career::clipLength(anim);
        startSequence(Wait());
        career::setKinematic(*Player, true);
        Playercam->setActive(false);
        controle->setActive(false);
    });
}

Sequence Cutscen::Wait() {
    co_await waitSeconds(career::clipLength(anim));
    guarded("Wait", [&] {
        Cutscens->setActive(false);
        career::setKinematic(*Player, false);
        Playercam->setActive(true);
        controle->setActive(true);
        gm->hud_Canvas->setActive(true);
        gm->vico_Canvas->setActive(true);
        career::manager().Fadein();
    });
}

void Cutscen::skip() {
    guarded("skip", [&] {
        Cutscens->setActive(false);
        career::setKinematic(*Player, false);
        Playercam->setActive(true);
        controle->setActive(true);
        career::manager().Fadein();
        gm->hud_Canvas->setActive(true);
        gm->vico_Canvas->setActive(true);
    });
}

}  // namespace pv
