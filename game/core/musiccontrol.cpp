#include "game/core/musiccontrol.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "game/core/Keys.h"

namespace pv {

PV_COMPONENT(musiccontrol) {
    t.field("sliderr", &musiccontrol::sliderr)
        .op("ValueChangeCheck", &musiccontrol::ValueChangeCheck)
        .op("PlaySoundButton1", &musiccontrol::PlaySoundButton1);
}

// The stored music volume is also the listener's: a level that muted the listener at its end, or
// a slider moved in an earlier menu, leaves the menu as loud as the setting says.
void musiccontrol::onStart() {
    start(Keys::musicVol, *sliderr);
    AudioListener::volume = src->volume;
}

void musiccontrol::ValueChangeCheck() { AudioListener::volume = follow(*sliderr); }

void musiccontrol::PlaySoundButton1() { src->play(); }

}  // namespace pv
