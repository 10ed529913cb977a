/*
 * Pushes float stereo samples to an SDL device without a callback. Once open() has succeeded,
 * pump() measures what is still queued, has the mixer fill the shortfall, clamps that to -1..1 and
 * queues it. device_ and subsystem_ record what was acquired, so close() can run at any stage and
 * more than once.
 */
#include "app/player/AudioOutput.h"

#include <algorithm>

namespace pv {

bool AudioOutput::open(std::string* error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the main thread
    // No allowed changes: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void AudioOutput::pump(const MixFn& mix) {
    if (!device_) return;
    const int bytesPerFrame = 2 * int(sizeof(float));
    int queued = int(SDL_GetQueuedAudioSize(device_)) / bytesPerFrame;
    // With the default 0.06 s the target is 2880 frames; if 2000 are still queued, 880 get mixed.
    int want = int(aheadSeconds * kRate);
    int frames = want - queued;
    if (frames <= 0) return;
    scratch_.assign(size_t(frames) * 2, 0.0f);
    if (mix) mix(scratch_.data(), frames, kRate);
    for (float& s : scratch_) s = std::clamp(s, -1.0f, 1.0f);
    SDL_QueueAudio(device_, scratch_.data(), Uint32(scratch_.size() * sizeof(float)));
}

}  // namespace pv
