#include "game/vehicle/RotateAroundCar.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(RotateAroundCar) {
    t.field("target", &RotateAroundCar::target).field("distance", &RotateAroundCar::distance);
}

void RotateAroundCar::onStart() {
    // The camera keeps its rotation and moves back along its view axis until the target is
    // `distance` ahead.
    Quaternion rotation = transform().rotation();
    transform().setPosition(target->position() + rotation * Vector3(0, 0, -distance));
}

void RotateAroundCar::lateUpdate() {
    transform().rotateAround(target->position(), Vector3::up(), kDegreesPerSecond * time().deltaTime);
}

}  // namespace pv
