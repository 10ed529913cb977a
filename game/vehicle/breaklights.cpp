/*
 * Switches one of three light objects on or off, picked by the Cars value at the moment of each
 * call. Both operations share one lookup, and a value it does not know changes nothing.
 */
#include "game/vehicle/breaklights.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Keys.h"

namespace pv {

PV_COMPONENT(breaklights) {
    t.field("lights", &breaklights::lights)
        .field("lights_2", &breaklights::lights_2)
        .field("lights_3", &breaklights::lights_3)
        .op("bbreak", &breaklights::bbreak)
        .op("bbreak_off", &breaklights::bbreak_off);
}

// The parameters run in field order, which is not numeric order: 2 picks the second object and 1
// the third.
SceneObject* breaklights::lightsOf(int cars, const Ref<SceneObject>& bus0, const Ref<SceneObject>& bus2,
                                   const Ref<SceneObject>& bus1) {
    switch (cars) {
        case 0:
            return bus0.require();
        case 2:
            return bus2.require();
        case 1:
            return bus1.require();
        default:
            return nullptr;
    }
}

void breaklights::bbreak() {
    guarded([&] {
        if (SceneObject* l = lightsOf(Keys::Cars.get(*this), lights, lights_2, lights_3)) l->setActive(true);
    });
}

void breaklights::bbreak_off() {
    guarded([&] {
        if (SceneObject* l = lightsOf(Keys::Cars.get(*this), lights, lights_2, lights_3)) l->setActive(false);
    });
}

}  // namespace pv
