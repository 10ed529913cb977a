#pragma once
// The driving-control choice: steering wheel ("control" = 1) or arrow buttons (2), stored so it
// lasts, and shown by two selection markers. With no choice stored the markers are left alone.
// The on-screen controls read the same key and switch their layout to match. An optional slider
// sets the steering sensitivity ("sensitivity"), which the driving controls of every gameplay
// scene apply (SteeringSensitivity), so the menu's settings and free ride's offer the same choice.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;
class Slider;

class Carcontrol : public Component {
  public:
    Ref<SceneObject> steeringselect;
    Ref<SceneObject> arrowselect;
    Ref<Slider> sensitivity;  // optional

    void onStart() override;
    void update() override;
    void buttontrue();
    void arrowtrue();
};

}  // namespace pv
