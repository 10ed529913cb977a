#pragma once
// A pick-up with a cutscene: the bus stops (frozen), the pick-up cutscene plays for its clip's
// length with the player camera, canvases and traffic hidden, then the end marker shows. A
// cutscene that is skipped (hidden early) ends the pick-up at once. The bus stays frozen; the
// cutscene shown frees it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class GameManager;

class pickupAmbulanceLevel : public Component {
  public:
    Ref<GameManager> gm;
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> cutscene;
    Ref<SceneObject> cam;
    Ref<SceneObject> others;
    Ref<SceneObject> StartPoint;
    AnimationClipPtr anim;
    Array<Ref<SceneObject>> cars;

    void onTriggerEnter(Collider& other) override;
    void update() override;
    void animation();

  private:
    bool waiting_ = false;  // the cutscene is playing
};

}  // namespace pv
