/*
 * Registers the wheel's scene settings by name; the state of the physics step, such as compression
 * and load, is not among them.
 */
#include "packages/vehicle/Wheel.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Wheel) {
    t.field("radius", &Wheel::radius)
        .field("suspensionTravel", &Wheel::suspensionTravel)
        .field("steered", &Wheel::steered)
        .field("driven", &Wheel::driven)
        .field("handbraked", &Wheel::handbraked)
        .optionalField("visual", &Wheel::visual);
}

}  // namespace pv
