#pragma once
// A general cutscene. When it first becomes active the HUD, the controls and the player's camera
// go and the bus is held; after the clip's length (game time) everything comes back with the
// level manager's fade-in. `skip` ends it at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class GameManager;

class Cutscen : public Component {
  public:
    Ref<SceneObject> Cutscens;
    Ref<SceneObject> Player;
    Ref<SceneObject> Playercam;
    Ref<SceneObject> controle;
    AnimationClipPtr anim;
    Ref<GameManager> gm;

    void onStart() override;
    Sequence Wait();
    void skip();

  private:
    void end();
};

}  // namespace pv
