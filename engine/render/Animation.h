#pragma once
// Plays animation clips on its object and the object's children. `clip` is the default clip; a
// clip in `clips` can be played by name. While the component is enabled and its object shown the
// clip advances in game time; disabling it or hiding the object stops it where it is. With
// playAutomatically the default clip starts each time the component is enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class Animation : public Component {
  public:
    AnimationClipPtr clip;
    Array<AnimationClipPtr> clips;
    bool playAutomatically = true;
    float speed = 1;

    // Plays the default clip from its start; false when there is none.
    bool play();
    // Plays the clip of that name (the default clip or one of `clips`); false when not found.
    bool play(const std::string& name);
    void stop();
    bool isPlaying() const { return player_.playing(); }
    bool isPlaying(const std::string& name) const;
    // The clip playing now (or last played), null before any.
    const AnimationClipPtr& currentClip() const { return player_.clip(); }
    float playbackTime() const { return player_.time(); }
    // Moves the playing clip to time t and applies that pose.
    void sample();

    // Scene-file operations: "Play" (default clip), "PlayClip" (by name), "Stop".
    void Play() { play(); }
    void PlayClip(const std::string& name) { play(name); }
    void Stop() { stop(); }

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    ClipPlayer player_;
};

}  // namespace pv
