/*
 * Edits two steering values directly on the controller that vico points to and copies them back
 * into the labels each frame. The step methods don't touch the labels; update does, through
 * sterrangle, which also covers ActiveBusAnchor pointing vico at another bus.
 */
#include "game/vehicle/CarChange.h"

#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "packages/vehicle/BusController.h"

namespace pv {

PV_COMPONENT(CarChange) {
    t.field("carA", &CarChange::carA)
        .field("carB", &CarChange::carB)
        .field("txt1", &CarChange::txt1)
        .field("txt2", &CarChange::txt2)
        .field("vico", &CarChange::vico)
        .op("increasesteerangle", &CarChange::increasesteerangle)
        .op("decreasesteerangle", &CarChange::decreasesteerangle)
        .op("increasemaxspeed", &CarChange::increasemaxspeed)
        .op("decreasemaxspeed", &CarChange::decreasemaxspeed)
        .op("change", &CarChange::change)
        .op("sterrangle", &CarChange::sterrangle);
}

std::string CarChange::generalNumber(float v) {
    char buf[32];
    // Seven digits hide float noise: 0.1f prints as "0.1" and 20 as "20", while 12345678 turns
    // into "1.234568e+07".
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

void CarChange::update() {
    sterrangle();
}

void CarChange::sterrangle() {
    guarded([&] {
        txt1->text = generalNumber(vico->highSpeedSteerAngle);
        txt2->text = generalNumber(vico->highSpeedSteerAngleAtSpeed);
    });
}

void CarChange::increasesteerangle() {
    guarded([&] { vico->highSpeedSteerAngle += 0.5f; });
}

// No lower bound, so repeated steps can take the angle below zero.
void CarChange::decreasesteerangle() {
    guarded([&] { vico->highSpeedSteerAngle -= 0.5f; });
}

// Despite the names these move the speed from which the high-speed angle applies; the top speed
// is not touched.
void CarChange::increasemaxspeed() {
    guarded([&] { vico->highSpeedSteerAngleAtSpeed += 1; });
}

void CarChange::decreasemaxspeed() {
    guarded([&] { vico->highSpeedSteerAngleAtSpeed -= 1; });
}

void CarChange::change() {
    guarded([&] {
        // With both shown, only carA is hidden, as carB is already on; with both hidden nothing
        // changes.
        if (carA->activeSelf()) {
            carB->setActive(true);
            carA->setActive(false);
        } else if (carB->activeSelf()) {
            carB->setActive(false);
            carA->setActive(true);
        }
    });
}

}  // namespace pv
