#pragma once
// The driving-control choice: steering wheel ("control" = 1) or arrow buttons (2), stored so it
// lasts, and shown by two selection markers. With no choice stored the markers are left alone.
// The on-screen controls read the same key and switch their layout to match.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;

class Carcontrol : public Component {
  public:
    Ref<SceneObject> steeringselect;
    Ref<SceneObject> arrowselect;

    void update() override;
    void buttontrue();
    void arrowtrue();
};

}  // namespace pv
