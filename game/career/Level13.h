#pragma once
// Escort start: the bus reaching the start marker shows the end marker, hides the start marker,
// sets both escorted vehicles off and arms the distance rule on `Enemy1`.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Level13 : public Component {
  public:
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> Enemy;
    Ref<SceneObject> Enemy1;
    Ref<SceneObject> StartPoint;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
