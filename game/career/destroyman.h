#pragma once
// On a walking man: when the bus hits him he plays his fall clip, stops walking, is thrown
// forward and up, and his parent object is removed 4 seconds later. The level goes on.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class Animation;
class AudioSource;

class destroyman : public Component {
  public:
    Ref<AudioSource> hitsound;
    AnimationClipPtr anim2;
    Ref<Animation> anim1;

    static constexpr float kForwardForce = 400;
    static constexpr float kUpForce = 200;
    static constexpr float kRemoveDelay = 4;

    void onCollisionEnter(Collision& collision) override;
};

}  // namespace pv
