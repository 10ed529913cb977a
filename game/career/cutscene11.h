#pragma once
// The race cutscene. When it first becomes active the HUD, the controls and the player's camera
// go; after the clip's length (game time) the rivals set off, the bus is released and everything
// comes back. No fade-in and no skip.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class AudioSource;
class GameManager;

class cutscene11 : public Component {
  public:
    Ref<SceneObject> Cutscens;
    Ref<SceneObject> Playercam;
    Ref<SceneObject> controle;
    AnimationClipPtr anim;
    Ref<GameManager> gm;
    Ref<AudioSource> abc;
    Array<Ref<SceneObject>> enemy;

    void onStart() override;
    Sequence Wait();
};

}  // namespace pv
