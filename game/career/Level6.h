#pragma once
// Start marker: the bus reaching it shows the end marker and hides the start marker.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Level6 : public Component {
  public:
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> StartPoint;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
