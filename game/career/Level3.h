#pragma once
// Pick-up at a stop: the bus stops (frozen) and, with a boarding clip set, the boarding animator
// plays and the end marker shows once the clip's length has passed; without one the end marker
// shows at once. The bus stays frozen: the scene frees it (an event at the end of the boarding).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class Animator;

class Level3 : public Component {
  public:
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> StartPoint;
    AnimationClipPtr anim;
    Ref<Animator> anima;

    void onTriggerEnter(Collider& other) override;
    void animation();
};

}  // namespace pv
