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

void musiccontrol::onStart() { start(Keys::musicVol, *sliderr); }

void musiccontrol::ValueChangeCheck() { AudioListener::volume = follow(*sliderr); }

void musiccontrol::PlaySoundButton1() { src->play(); }

}  // namespace pv
