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
    guarded([&] {
        gm->showDriving(false);
        career::clipLength(anim);
        startSequence(Wait());
        career::setKinematic(*Player, true);
        Playercam->setActive(false);
        controle->setActive(false);
    });
}

Sequence Cutscen::Wait() {
    co_await waitSeconds(career::clipLength(anim));
    guarded([&] { end(); });
}

void Cutscen::skip() {
    guarded([&] {
        // The skip button sits above the panels: a paused game is not skipped through them.
        if (gm->paused()) return;
        end();
    });
}

void Cutscen::end() {
    Cutscens->setActive(false);
    Playercam->setActive(true);
    career::manager().Fadein();
    // An attempt that ended during the cutscene keeps its bus frozen and its controls away.
    if (!gm->running()) return;
    career::setKinematic(*Player, false);
    if (controle != gm->vico_Canvas) controle->setActive(true);
    gm->showDriving(true);
}

}  // namespace pv
