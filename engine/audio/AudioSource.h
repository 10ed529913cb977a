#pragma once
// Plays a clip. play() starts the clip from its start (again if it was playing); playOneShot()
// layers a clip over whatever plays, any number at once, each at the source's volume times its
// own scale. Disabling the source or hiding its object stops it; enabling it plays the clip when
// playOnAwake is set. Playback runs in real time, not game time (a paused game keeps its music);
// AudioListener::pause holds every source.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace pv {

class AudioSystem;

class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed, >= 0
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    // 0: plain stereo at full volume; 1: fully 3D (distance fade and pan from the listener).
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    void play();
    void stop();
    void pause();
    void unPause();
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    // The clip (or a one-shot of this source) is sounding; false while paused.
    bool isPlaying() const;
    // Seconds into the main clip.
    float playbackTime() const;

    // Scene-file and button operations.
    void Play() { play(); }
    void Stop() { stop(); }
    void Pause() { pause(); }
    void UnPause() { unPause(); }
    void PlayOneShot() { playOneShot(clip, 1); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class AudioSystem;
    AudioSystem* system() const;
    int voice_ = -1;  // main voice slot in the mixer
    uint32_t voiceGen_ = 0;
    bool paused_ = false;
};

}  // namespace pv
