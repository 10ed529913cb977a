#pragma once
// Race start: the bus reaching the start line shows the race cutscene and the finish, hides the
// start marker and the barrier across the route, and holds the bus until the cutscene ends.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Level_11 : public Component {
  public:
    Ref<SceneObject> StartPoint;
    Ref<SceneObject> cutscene;
    Ref<SceneObject> endPoint;
    Ref<SceneObject> cubebarrer;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
