/*
 * Turns the component's calls into voices of the engine's AudioSystem. The main voice is
 * remembered by slot and generation, which the next play() and playbackTime() use, while stop,
 * pause and isPlaying go by owner and so take in one-shots too. Without an engine or audio system
 * nothing starts, and the queries give false or 0.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

AudioSystem* AudioSource::system() const {
    Engine* e = gameObject().engine();
    return e ? e->system<AudioSystem>() : nullptr;
}

void AudioSource::play() {
    AudioSystem* sys = system();
    if (!sys || !isActiveAndEnabled()) return;  // a hidden or disabled source stays silent
    // Stops only the main voice, so one-shots still sounding carry on through a restart.
    sys->stopVoice(voice_, voiceGen_);
    paused_ = false;
    voice_ = sys->startVoice(*this, clip, 1, loop, false, voiceGen_);
}

void AudioSource::stop() {
    if (AudioSystem* sys = system()) sys->stopVoices(*this);
    voice_ = -1;
    paused_ = false;
}

void AudioSource::pause() {
    paused_ = true;
    if (AudioSystem* sys = system()) sys->setPaused(*this, true);
}

void AudioSource::unPause() {
    paused_ = false;
    if (AudioSystem* sys = system()) sys->setPaused(*this, false);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    AudioSystem* sys = system();
    if (!sys || !oneShot || !isActiveAndEnabled()) return;
    // A throwaway generation: the main voice's handle is left alone, so playbackTime() keeps
    // following the clip.
    uint32_t gen = 0;
    sys->startVoice(*this, oneShot, volumeScale, false, true, gen);
}

bool AudioSource::isPlaying() const {
    AudioSystem* sys = system();
    return sys && sys->ownerPlaying(*this);
}

float AudioSource::playbackTime() const {
    AudioSystem* sys = system();
    // A negative position means there is no voice to ask about, and is reported as 0.
    double t = sys ? sys->voicePosition(voice_, voiceGen_) : -1;
    return t < 0 ? 0.0f : float(t);
}

void AudioSource::onEnable() {
    // play() tests isActiveAndEnabled(), so the component must already count as enabled when this
    // runs.
    if (playOnAwake && clip) play();
}
void AudioSource::onDisable() {
    stop();
}
void AudioSource::onDestroy() {
    stop();
}

PV_COMPONENT(AudioSource) {
    t.optionalField("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("PlayOneShot", &AudioSource::PlayOneShot);
}

}  // namespace pv
