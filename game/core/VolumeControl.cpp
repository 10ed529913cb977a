#include "game/core/VolumeControl.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "game/core/Keys.h"

namespace pv {

void VolumeControl::start(const FloatKey& key, Slider& slider) {
    src = gameObject().getComponent<AudioSource>();
    if (!key.exists(store())) key.set(store(), 1.0f);
    src->volume = key.get(*this);
    // Before the listener below exists, so this move does not call ValueChangeCheck.
    slider.setValue(src->volume);
    slider.addListener(*this, [this](float) { ValueChangeCheck(); });
    key_ = &key;
}

float VolumeControl::follow(Slider& slider) {
    src->volume = slider.value();
    return src->volume;
}

void VolumeControl::update() {
    if (!key_) return;  // not started (no slider)
    key_->set(store(), src->volume);
    store().Save();  // the store writes only when something changed
}

}  // namespace pv
