/*
 * Scales the steering controls from base values captured once at start, so repeated changes of
 * sensitivity do not compound.
 */
#include "game/vehicle/SteeringSensitivity.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/Keys.h"
#include "packages/vehicle/BusControls.h"
#include "packages/vehicle/SteeringWheel.h"

namespace pv {

PV_COMPONENT(SteeringSensitivity) {
    t.field("controls", &SteeringSensitivity::controls).optionalField("wheel", &SteeringSensitivity::wheel);
}

void SteeringSensitivity::onStart() {
    guarded([&] {
        baseSteerRate_ = controls->steerRate;
        if (wheel) baseMaxAngle_ = wheel->maxAngle;
    });
}

void SteeringSensitivity::update() {
    guarded([&] {
        float s = Keys::steeringSensitivity(*this);
        // Skips the writes while the sensitivity is unchanged.
        if (s == applied_) return;
        applied_ = s;
        controls->steerRate = baseSteerRate_ * s;
        // Divided, not multiplied: a base of 200 at sensitivity 2 reaches full lock at 100.
        if (wheel) wheel->maxAngle = baseMaxAngle_ / s;
    });
}

}  // namespace pv
