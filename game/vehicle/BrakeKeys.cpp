/*
 * Compares the keys with the last known state each frame, so the lights are called only when it
 * changes.
 */
#include "game/vehicle/BrakeKeys.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Input.h"
#include "game/vehicle/breaklights.h"

namespace pv {

PV_COMPONENT(BrakeKeys) {
    t.field("lights", &BrakeKeys::lights).optionalField("controls", &BrakeKeys::controls);
}

void BrakeKeys::update() {
    const Input& in = input();
    // Hiding the controls with a key down counts as a release.
    bool shown = !controls || controls->activeInHierarchy();
    bool held = shown && (in.getKey("down") || in.getKey("s"));
    if (held == held_) return;
    held_ = held;
    if (held)
        lights->bbreak();
    else
        lights->bbreak_off();
}

}  // namespace pv
