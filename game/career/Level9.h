#pragma once
// Arrival at the fire: the driving controls give way to the water-jet controls of the bus in use,
// the start marker goes and the direction arrow stops following markers for this attempt.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;

class Level9 : public Component {
  public:
    Ref<GameManager> gm;
    Ref<SceneObject> carControls;
    Ref<SceneObject> firecontrol1;  // bus 2
    Ref<SceneObject> firecontrol2;  // bus 1
    Ref<SceneObject> firecontrol3;  // bus 0
    Ref<SceneObject> stratpoint;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
