#include "game/career/CountdownScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

bool CountdownScript::canCount = false;

PV_COMPONENT(CountdownScript) {
    t.field("Timeer", &CountdownScript::Timeer)
        .field("timer", &CountdownScript::timer)
        .staticField("canCount", &CountdownScript::canCount, false)
        .field("img", &CountdownScript::img)
        .field("aud", &CountdownScript::aud);
}

void CountdownScript::onStart() {
    guarded([&] {
        Timeer->setActive(true);
        canCount = false;
    });
}

void CountdownScript::update() {
    guarded([&] {
        if (!canCount) {
            // Stopped by the end of the attempt: the warning goes quiet with it.
            if (aud && aud->enabled()) aud->setEnabled(false);
            return;
        }
        // A paused game draws frames too; they must not eat the player's time.
        if (time().timeScale == 0) return;
        Image& fill = *img;
        // Its pace is per 60 fps frame: a slow window does not hand out extra seconds.
        fill.setFillAmount(fill.fillAmount() + kStepPerFrame / timer * time().frames60);
        if (fill.fillAmount() > kWarningFill) {
            log().debug("workingasfad");
            aud->setEnabled(true);
        } else {
            aud->setEnabled(false);
        }
        if (fill.fillAmount() == 1 && !GameManager::completecheck) {
            aud->setEnabled(false);
            if (!career::manager().fail(FailReason::TimeUp)) return;
            career::setPlayerKinematic(engine(), true);
            career::setMasterVolume(0);
        }
    });
}

}  // namespace pv
