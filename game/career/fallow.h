#pragma once
// A boarding passenger: every frame while enabled it turns toward the bus door (the active object
// tagged "HandleTrigger") and steps 0.02 units toward it per 60 fps frame (scaled by the frame's
// length, so it walks at the same pace at any frame rate); touching the door removes it.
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
