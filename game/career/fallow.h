#pragma once
// A boarding passenger: every frame while enabled it turns toward the bus door (the active object
// tagged "HandleTrigger") and steps 0.02 units toward it (per frame, not per second); touching
// the door removes it from the scene.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class fallow : public Component {
  public:
    Ref<SceneObject> bus;

    static constexpr float kStepPerFrame = 0.02f;

    void update() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
