#pragma once
// The sound-effects volume control on the effects source's object; it changes only its source.
#include "game/core/VolumeControl.h"

namespace pv {

class Slider;

class soundcontrol : public VolumeControl {
public:
    Ref<Slider> slider;

    void onStart() override;
    void ValueChangeCheck() override;
};

}  // namespace pv
