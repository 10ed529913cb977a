/*
 * Registers the enabled listener with the engine's AudioSystem and takes it out again on disable
 * or destroy; without an engine or audio system it does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

float AudioListener::volume = 1.0f;
bool AudioListener::pause = false;

namespace {
AudioSystem* audioOf(const Component& c) {
    Engine* e = c.gameObject().engine();
    return e ? e->system<AudioSystem>() : nullptr;
}
}  // namespace

void AudioListener::onEnable() {
    if (AudioSystem* s = audioOf(*this)) s->setListener(this);
}
void AudioListener::onDisable() {
    // Another listener may have registered since, so only the current one clears the entry.
    if (AudioSystem* s = audioOf(*this); s && s->listener() == this) s->setListener(nullptr);
}
void AudioListener::onDestroy() {
    onDisable();
}

PV_COMPONENT(AudioListener) {
    t.staticField("volume", &AudioListener::volume, 1.0f).staticField("pause", &AudioListener::pause, false);
}

}  // namespace pv
