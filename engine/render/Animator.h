#pragma once
// Plays one clip from its start each time it is enabled, for as long as it stays enabled and its
// object shown, at `speed` times game time. The clip's wrap mode decides what happens at its end.
#include "engine/core/Component.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class Animator : public Component {
  public:
    AnimationClipPtr clip;
    float speed = 1;

    bool isPlaying() const { return player_.playing(); }
    float playbackTime() const { return player_.time(); }

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    ClipPlayer player_;
};

}  // namespace pv
