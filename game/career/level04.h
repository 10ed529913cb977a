#pragma once
// Chase start: the bus reaching the start marker shows the end marker, hides the start marker
// and sets the fleeing vehicle `Enemy` off along its route.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class level04 : public Component {
  public:
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> StartPoint;
    Ref<SceneObject> Enemy;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
