#pragma once
// Proximity switch with a radius: `myBody` is shown while the bus is within `clearDistance` of
// it, hidden otherwise. It must not sit on `myBody` itself.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Object_ON_OFF : public Component {
  public:
    Ref<SceneObject> Player;
    float clearDistance = 40;
    Ref<SceneObject> myBody;

    void onStart() override;
    void update() override;
};

}  // namespace pv
