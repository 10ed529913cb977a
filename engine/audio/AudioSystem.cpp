/*
 * Fills a fixed table of voices and renders it as stereo sound. Starting a voice stores its clip,
 * rate and first gains in a slot; from then on publish() copies the owner's settings into the
 * voice each frame, and mix() works from those stored values without touching the source. The play
 * position moves by one of two clocks: endFrame() while virtual_ is set, mix() once a device calls
 * it. A voice that runs out is only marked finished, and its slot is emptied by a later publish()
 * or reused by startVoice().
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace pv {

namespace {
const bool registered = registerEngineSystem(
    "audio", [](Engine& e) { return std::unique_ptr<EngineSystem>(new AudioSystem(e)); });

// NaN and infinity both become 0, so a broken setting silences the source instead of spreading
// through the mix.
float clamp01(float v) {
    return std::isfinite(v) ? Mathf::clamp01(v) : 0.0f;
}
}  // namespace

void AudioSystem::computeGains(Voice& v, const AudioSource& s) const {
    float base =
        s.mute ? 0.0f : clamp01(s.volume) * std::max(0.0f, v.volumeScale) * clamp01(AudioListener::volume);
    float l = base, r = base;
    float blend = clamp01(s.spatialBlend);
    // Without a live listener the blend is ignored and the source plays flat, equally loud in both
    // ears.
    if (blend > 0 && listener_ && listener_->alive()) {
        const Transform& lt = listener_->transform();
        Vector3 d = s.transform().position() - lt.position();
        float dist = d.magnitude();
        // The floor keeps the fade's divisor above zero, and maxD is raised to minD because
        // std::clamp needs ordered bounds. With distances 1 and 10, a source 4 away gets 0.25 and
        // one 50 away stays at 0.1.
        float minD = std::max(s.minDistance, 0.01f);
        float maxD = std::max(s.maxDistance, minD);
        // Inverse-distance fade, as loud as at maxDistance beyond it.
        float atten = minD / std::clamp(dist, minD, maxD);
        // A source on top of the listener has no direction, so it is centred rather than divided
        // by a zero distance.
        float pan = dist > 1e-4f ? Mathf::clamp(Vector3::dot(d / dist, lt.right()), -1.0f, 1.0f) : 0.0f;
        // Maps pan -1..1 to an angle of 0..PI/2: -1 leaves only the left ear, 0 gives PI/4 and
        // equal ears, 1 leaves only the right.
        float a = (pan + 1) * Mathf::PI * 0.25f;
        // Equal-power pan scaled so a source straight ahead plays at full volume in both ears.
        float l3 = base * atten * std::cos(a) * std::sqrt(2.0f);
        float r3 = base * atten * std::sin(a) * std::sqrt(2.0f);
        // A straight mix of flat and positioned gain: flat 1, positioned 0.25 and blend 0.5 give
        // 0.625.
        l = l + (l3 - l) * blend;
        r = r + (r3 - r) * blend;
    }
    v.gainL = l;
    v.gainR = r;
    // A negative pitch becomes 0, which mix() skips, so the voice holds its position instead of
    // playing backwards.
    v.pitch = std::isfinite(s.pitch) ? std::max(0.0f, s.pitch) : 1.0f;
}

// The returned slot and the generation together form the caller's handle. On -1 (no clip, or no
// slot to be had) generation is left untouched. A clip of zero length still gets a slot but is
// finished from the start.
int AudioSystem::startVoice(AudioSource& owner, const AudioClipPtr& clip, float volumeScale, bool loop,
                            bool oneShot, uint32_t& generation) {
    if (!clip) return -1;
    std::lock_guard lock(mutex_);
    int slot = -1;
    for (int i = 0; i < kMaxVoices && slot < 0; ++i)
        if (!voices_[size_t(i)].active || voices_[size_t(i)].finished) slot = i;
    if (slot < 0) {
        // Full: take over the one-shot furthest through its clip.
        double best = -1;
        for (int i = 0; i < kMaxVoices; ++i) {
            const Voice& v = voices_[size_t(i)];
            // 30000 of 40000 samples played counts as 0.75 and is taken before a voice at 0.5.
            // Voices that are not one-shots are never taken, so a table full of them refuses the
            // new sound.
            double done = v.length ? v.position / double(v.length) : 1.0;
            if (v.oneShot && done > best) {
                best = done;
                slot = i;
            }
        }
        if (slot < 0) return -1;
    }
    Voice& v = voices_[size_t(slot)];
    v = Voice{};
    v.clip = clip;
    // Without a sound card (virtual playback) nothing reads the samples: a clip still to be
    // made is made once a device mixes (see publish).
    v.samples = !virtual_ || clip->made() ? clip->data().data() : nullptr;
    v.length = clip->frameCount();
    v.clipRate = clip->sampleRate > 0 ? clip->sampleRate : 48000;
    v.volumeScale = volumeScale;
    v.owner = &owner;
    // A fresh number for each start makes handles to the slot's previous voice stop matching.
    v.generation = generation = nextGeneration_++;
    v.loop = loop;
    v.oneShot = oneShot;
    v.active = true;
    v.finished = v.length == 0;
    // Done under the same lock as the start, since a mix() arriving before the next publish()
    // would otherwise play the voice at zero gain.
    computeGains(v, owner);
    return slot;
}

// The generation check keeps an old handle from cutting off a newer sound that has taken over the
// slot.
void AudioSystem::stopVoice(int slot, uint32_t generation) {
    if (slot < 0 || slot >= kMaxVoices) return;
    std::lock_guard lock(mutex_);
    Voice& v = voices_[size_t(slot)];
    if (v.generation == generation) v = Voice{};
}

void AudioSystem::stopVoices(const AudioSource& owner) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.owner == &owner) v = Voice{};
}

// Affects only voices that exist now; one started afterwards begins unpaused.
void AudioSystem::setPaused(const AudioSource& owner, bool paused) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.owner == &owner && v.active) v.paused = paused;
}

bool AudioSystem::ownerPlaying(const AudioSource& owner) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.owner == &owner && v.active && !v.finished && !v.paused) return true;
    return false;
}

// Gives time within the clip, whatever the pitch: sample 24000 of a 48000 Hz clip is 0.5 seconds.
double AudioSystem::voicePosition(int slot, uint32_t generation) const {
    if (slot < 0 || slot >= kMaxVoices) return -1;
    std::lock_guard lock(mutex_);
    const Voice& v = voices_[size_t(slot)];
    if (v.generation != generation || !v.active || v.finished) return -1;
    return v.position / double(v.clipRate);
}

int AudioSystem::activeVoices() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Paused voices count here, unlike in ownerPlaying().
    for (const Voice& v : voices_) n += v.active && !v.finished;
    return n;
}

void AudioSystem::publish() {
    std::lock_guard lock(mutex_);
    globalPause_ = AudioListener::pause;
    for (Voice& v : voices_) {
        if (!v.active) continue;
        if (v.finished || !v.owner) {
            v = Voice{};  // the clip is let go here, on the main thread
            continue;
        }
        // A one-shot keeps the loop flag it was started with, so changing the source's loop
        // setting does not affect it.
        if (!v.oneShot) v.loop = v.owner->loop;
        // A voice started before the device's first mix gets its samples here, on this thread,
        // so that mix() never makes a clip.
        if (!virtual_ && !v.samples && v.clip) v.samples = v.clip->data().data();
        computeGains(v, *v.owner);
    }
}

void AudioSystem::postLateUpdate() {
    publish();
}

void AudioSystem::advance(Voice& v, double clipSamples) {
    v.position += clipSamples;
    if (v.position < double(v.length)) return;
    // The remainder keeps the overshoot, so loops stay in time: 1020 in a clip of 1000 continues
    // at 20, even after a step longer than the clip.
    if (v.loop && v.length > 0)
        v.position = std::fmod(v.position, double(v.length));
    else
        v.finished = true;
}

void AudioSystem::endFrame() {
    std::lock_guard lock(mutex_);
    if (!virtual_ || globalPause_) return;
    // A frame of 0.02 s moves a 48000 Hz clip at pitch 1 by 960 samples.
    double dt = engine_.time().unscaledDeltaTime;
    for (Voice& v : voices_)
        if (v.active && !v.finished && !v.paused) advance(v, dt * double(v.clipRate) * double(v.pitch));
}

void AudioSystem::setVirtualPlayback(bool on) {
    std::lock_guard lock(mutex_);
    virtual_ = on;
}

bool AudioSystem::virtualPlayback() const {
    std::lock_guard lock(mutex_);
    return virtual_;
}

void AudioSystem::mix(float* out, int frames, int sampleRate) {
    if (!out || frames <= 0) return;
    // Silence is written first, so that the early returns below still leave the buffer filled.
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    if (sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    // Cleared before the pause check, so the device takes over the clock even while everything is
    // paused.
    virtual_ = false;
    if (globalPause_) return;
    for (Voice& v : voices_) {
        // A voice without samples yet keeps its position and waits for publish() to supply them.
        if (!v.active || v.finished || v.paused || !v.samples || v.pitch <= 0) continue;
        // Clip samples per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz device steps by
        // 0.5.
        const double step = double(v.pitch) * double(v.clipRate) / double(sampleRate);
        const double len = double(v.length);
        double pos = v.position;
        for (int i = 0; i < frames; ++i) {
            // pos is below the length here, because advance() and the end of this loop either wrap
            // it or finish the voice; the read of samples[i0] relies on that.
            size_t i0 = size_t(pos);
            float frac = float(pos - double(i0));
            float s0 = v.samples[i0];
            // The last sample blends into the first one when looping, for a smooth join, and into
            // silence otherwise.
            float s1 = i0 + 1 < v.length ? v.samples[i0 + 1] : (v.loop ? v.samples[0] : 0.0f);
            float s = s0 + (s1 - s0) * frac;
            out[2 * i] += s * v.gainL;
            out[2 * i + 1] += s * v.gainR;
            pos += step;
            if (pos >= len) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                pos = std::fmod(pos, len);
            }
        }
        v.position = pos;
    }
    // Many voices can add up to more than full scale, so the sum is limited only after all of them
    // are in.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::isfinite(out[i]) ? Mathf::clamp(out[i], -1.0f, 1.0f) : 0.0f;
}

// Voices and listener_ hold plain pointers that publish() follows each frame, so they must be
// dropped before the component goes.
void AudioSystem::componentDestroying(Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) stopVoices(*s);
    if (&c == static_cast<Component*>(listener_)) listener_ = nullptr;
}

}  // namespace pv
