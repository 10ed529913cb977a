#pragma once
// The mixer. Sources own voices in a fixed table; the main thread starts and stops them and, each
// frame, publishes every voice's gain and pan; mix() (called by the audio device, possibly on its
// own thread) renders all sounding voices into interleaved stereo floats with linear resampling and
// advances them. The table is guarded by one mutex, held briefly by both sides; mix() never
// allocates and never frees a clip (finished voices are cleared on the main thread).
//
// Without a device (headless runs and tests) playback advances with each frame's real time, so
// a non-looping clip still ends on time; the first call of mix() hands the clock to the device.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

namespace pv {

class Engine;
class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
  public:
    static constexpr int kMaxVoices = 64;

    explicit AudioSystem(Engine& engine) : engine_(engine) {}
    int order() const override { return 110; }
    void postLateUpdate() override;
    void endFrame() override;
    void componentDestroying(Component& c) override;

    // Renders `frames` stereo frames (2 floats each) at `sampleRate`, overwriting `out`.
    void mix(float* interleavedStereo, int frames, int sampleRate);
    // False when the player feeds a device; true makes frames advance playback (the default).
    void setVirtualPlayback(bool on);
    bool virtualPlayback() const;
    // Copies sources' volumes, the listener volume and positions into the voices now (done each frame).
    void publish();

    int activeVoices() const;

    // Used by AudioSource.
    int startVoice(AudioSource& owner, const AudioClipPtr& clip, float volumeScale, bool loop, bool oneShot,
                   uint32_t& generation);
    void stopVoice(int slot, uint32_t generation);
    void stopVoices(const AudioSource& owner);
    void setPaused(const AudioSource& owner, bool paused);
    bool ownerPlaying(const AudioSource& owner) const;
    double voicePosition(int slot, uint32_t generation) const;  // seconds, -1 when gone
    void setListener(AudioListener* l) { listener_ = l; }
    AudioListener* listener() const { return listener_; }

  private:
    struct Voice {
        AudioClipPtr clip;               // set and cleared on the main thread only
        const float* samples = nullptr;  // what mix() reads
        size_t length = 0;
        int clipRate = 48000;
        double position = 0;         // in clip samples
        float gainL = 0, gainR = 0;  // published
        float volumeScale = 1;
        float pitch = 1;
        const AudioSource* owner = nullptr;
        uint32_t generation = 0;
        bool active = false;    // sounding or paused
        bool finished = false;  // set by mix when a non-looping clip ends
        bool loop = false;
        bool oneShot = false;
        bool paused = false;
    };
    void computeGains(Voice& v, const AudioSource& s) const;
    void advance(Voice& v, double clipSamples);

    Engine& engine_;
    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    uint32_t nextGeneration_ = 1;
    bool virtual_ = true;
    bool globalPause_ = false;  // published copy of AudioListener::pause
    AudioListener* listener_ = nullptr;
};

}  // namespace pv
