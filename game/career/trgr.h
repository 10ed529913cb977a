#pragma once
// On a trigger volume near a level's end: the bus entering it hides the direction arrow for the
// rest of the attempt.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class trgr : public Component {
  public:
    Ref<SceneObject> arrow;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
