#pragma once
// The music volume control on the music source's object: its slider also sets the global
// listener volume, so it acts on every sound.
#include "game/core/VolumeControl.h"

namespace pv {

class Slider;

class musiccontrol : public VolumeControl {
public:
    Ref<Slider> sliderr;

    void onStart() override;
    void ValueChangeCheck() override;
    // Starts the music (a button).
    void PlaySoundButton1();
};

}  // namespace pv
