/*
 * Each update turns the object by -25 degrees times frames60, so a frames60 of 2 gives -50.
 */
#include "game/vehicle/Tyre_Rotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Tyre_Rotate) {}

void Tyre_Rotate::update() {
    transform().rotate(Vector3::right(), DegreesPerFrame * time().frames60);
}

}  // namespace pv
