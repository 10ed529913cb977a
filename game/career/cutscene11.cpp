/*
 * Plays the race cutscene and then starts the race. onStart hides the driving canvases, controls
 * and player camera and launches Wait, which sleeps for the clip's length, restores the camera
 * and, if the attempt is still running, releases rivals and bus.
 */
#include "game/career/cutscene11.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(cutscene11) {
    t.field("Cutscens", &cutscene11::Cutscens)
        .field("Playercam", &cutscene11::Playercam)
        .field("controle", &cutscene11::controle)
        .field("anim", &cutscene11::anim)
        .field("gm", &cutscene11::gm)
        .field("abc", &cutscene11::abc)
        .field("enemy", &cutscene11::enemy);
}

void cutscene11::onStart() {
    guarded([&] {
        gm->showDriving(false);
        career::clipLength(anim);
        startSequence(Wait());
        Playercam->setActive(false);
        controle->setActive(false);
    });
}

Sequence cutscene11::Wait() {
    co_await waitSeconds(career::clipLength(anim));
    guarded([&] {
        Cutscens->setActive(false);
        Playercam->setActive(true);
        // Time ran out during the cutscene: no race starts behind the fail panel.
        if (!gm->running()) return;
        for (auto& rival : enemy) career::setFollower(*rival, true);
        career::setPlayerKinematic(engine(), false);
        abc->setEnabled(true);
        // showDriving handles vico_Canvas itself and holds it back during a pause. Activating it
        // here would bypass that, so only a separate controls object is switched on directly.
        if (controle != gm->vico_Canvas) controle->setActive(true);
        gm->showDriving(true);
    });
}

}  // namespace pv
