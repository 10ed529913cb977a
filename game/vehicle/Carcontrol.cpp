/*
 * Keeps two markers and a slider in step with stored preferences. A press switches the markers and
 * stores the choice; update then reads the store every frame, so a choice written elsewhere also
 * shows here.
 */
#include "game/vehicle/Carcontrol.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "game/core/Keys.h"

namespace pv {

PV_COMPONENT(Carcontrol) {
    t.field("steeringselect", &Carcontrol::steeringselect)
        .field("arrowselect", &Carcontrol::arrowselect)
        .optionalField("sensitivity", &Carcontrol::sensitivity)
        .op("buttontrue", &Carcontrol::buttontrue)
        .op("arrowtrue", &Carcontrol::arrowtrue);
}

void Carcontrol::onStart() {
    guarded([&] {
        if (!sensitivity) return;
        // Restored before the listener exists, so the restore itself stores nothing.
        sensitivity->setValue(Keys::steeringSensitivity(*this));
        // The clamp applies to what is stored, not to the slider's own position.
        sensitivity->addListener(
            *this, [this](float v) { Keys::sensitivity.set(store(), Keys::sensitivity.clamp(v)); });
    });
}

void Carcontrol::update() {
    // A press has to store its choice, or the next frame would bring back the old marker. Any
    // value but 1 or 2 changes nothing.
    int choice = Keys::control.get(*this);
    if (choice == 1) {
        arrowselect->setActive(false);
        steeringselect->setActive(true);
    } else if (choice == 2) {
        arrowselect->setActive(true);
        steeringselect->setActive(false);
    }
}

void Carcontrol::buttontrue() {
    guarded([&] {
        steeringselect->setActive(true);
        arrowselect->setActive(false);
        Keys::control.set(store(), 1);
    });
}

void Carcontrol::arrowtrue() {
    guarded([&] {
        steeringselect->setActive(false);
        arrowselect->setActive(true);
        Keys::control.set(store(), 2);
    });
}

}  // namespace pv
