#pragma once
// What the music and sound volume controls share: at scene start the audio source on their own
// object takes the stored volume (1.0 the first time), the slider is moved to it and then
// followed, and every frame the source's volume is stored and the store flushed.
#include "engine/core/Component.h"

namespace pv {

class AudioSource;
class Slider;
struct FloatKey;

class VolumeControl : public Component {
public:
    void update() override;
    // The slider's value-changed listener (the value it passes is not used).
    virtual void ValueChangeCheck() {}

protected:
    // Scene start with the control's key and slider.
    void start(const FloatKey& key, Slider& slider);
    // The slider moved: the source follows it. Returns the new volume.
    float follow(Slider& slider);

    Ref<AudioSource> src;  // found at scene start on this object

private:
    const FloatKey* key_ = nullptr;
};

}  // namespace pv
