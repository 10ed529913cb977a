#pragma once
// The sound card: an SDL audio device at 48 kHz stereo that the engine's mixer fills from the
// main thread. Each frame tops the device's queue up to a little ahead of what is playing, so the
// mixer never runs on SDL's audio thread and the engine stays single-threaded.
#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace pv {

class AudioOutput {
public:
    static constexpr int kRate = 48000;
    using MixFn = std::function<void(float* interleavedStereo, int frames, int rate)>;

    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False with the reason when there is no device; the game then plays silent.
    bool open(std::string* error);
    void close();
    bool isOpen() const { return device_ != 0; }
    // Mixes and queues what the device will need before the next few frames.
    void pump(const MixFn& mix);
    // How far ahead of the speaker the queue is kept.
    double aheadSeconds = 0.06;

private:
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::vector<float> scratch_;
};

}  // namespace pv
