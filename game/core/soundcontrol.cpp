/*
 * Links the stored effects volume to a slider. A slider move only changes the source, and the base
 * class's per-frame update then saves that volume.
 */
#include "game/core/soundcontrol.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "game/core/Keys.h"

namespace pv {

PV_COMPONENT(soundcontrol) {
    t.field("slider", &soundcontrol::slider).op("ValueChangeCheck", &soundcontrol::ValueChangeCheck);
}

void soundcontrol::onStart() { start(Keys::CurVol, *slider); }

void soundcontrol::ValueChangeCheck() { follow(*slider); }

}  // namespace pv
