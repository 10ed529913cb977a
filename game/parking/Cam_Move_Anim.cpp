/*
 * Moves its object through the targets in order at a steady speed, one step per frame while the
 * static is_move is set. At the last target, or when the skip button calls stopCam, it switches
 * itself off and opens the driving panel through Gamemanager, which must exist by then.
 */
#include "game/parking/Cam_Move_Anim.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/parking/Gamemanager.h"

namespace pv {

Ref<Cam_Move_Anim> Cam_Move_Anim::instance;
bool Cam_Move_Anim::is_move = false;

PV_COMPONENT(Cam_Move_Anim) {
    t.field("targets", &Cam_Move_Anim::targets)
        .field("speed", &Cam_Move_Anim::speed)
        .staticField("instance", &Cam_Move_Anim::instance)
        .staticField("is_move", &Cam_Move_Anim::is_move, false)
        .op("stopCam", &Cam_Move_Anim::stopCam);
}

void Cam_Move_Anim::onLoad() { instance = this; }

void Cam_Move_Anim::onStart() { is_move = true; }

void Cam_Move_Anim::update() {
    if (!is_move) return;
    guarded([&] {
        Transform& self = transform();
        Vector3 goal = targets[index]->position();
        self.setPosition(Vector3::moveTowards(self.position(), goal, speed * time().deltaTime));
        // moveTowards never passes the goal, so even a large step ends within this tolerance. The
        // next target is taken up on the following frame.
        if (Vector3::distance(self.position(), goal) < 0.05f) {
            if (index == targets.length() - 1) {
                is_move = false;
                stopCam();
            } else {
                index += 1;
            }
        }
    });
}

void Cam_Move_Anim::stopCam() {
    guarded([&] {
        gameObject().setActive(false);
        if (auto* cam = gameObject().getComponent<Camera>()) cam->setEnabled(false);
        // Fetched after the camera is off, so a missing manager still ends the flight.
        Gamemanager& gm = *Gamemanager::instance.require();
        // A bus that crashed while the flight ran gets no driving controls back over the panel.
        if (gm.running()) gm.panelGamePlay->setActive(true);
        gm.SkipPanel->setActive(false);
        is_move = false;
    });
}

}  // namespace pv
