#pragma once
// The level's countdown: the fill of `img` grows by 0.003 / `timer` every 60 fps frame while
// `canCount` is set (a frame of another length counts in proportion, so a slow window gives no
// extra seconds). Over 0.95 the warning sound runs; at 1, unless
// the level is already complete, the level fails ("Time is up."): controls hidden, fail panel, bus
// frozen, sound off.
// Frames drawn while the game is paused (time scale 0) do not count.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class AudioSource;
class Image;
class SceneObject;

class CountdownScript : public Component {
  public:
    Ref<SceneObject> Timeer;
    float timer = 10;
    static bool canCount;
    Ref<Image> img;
    Ref<AudioSource> aud;

    static constexpr float kStepPerFrame = 0.003f;
    static constexpr float kWarningFill = 0.95f;

    void onStart() override;
    void update() override;
};

}  // namespace pv
