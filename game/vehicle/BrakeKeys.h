#pragma once
// The keyboard's brake keys ("down", "s") work the brake lights the way the on-screen brake pedal
// does: a press calls breaklights.bbreak, a release bbreak_off. Only while the driving controls
// are shown, as the pedal is.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;
class breaklights;

class BrakeKeys : public Component {
  public:
    Ref<breaklights> lights;
    Ref<SceneObject> controls;  // optional: the driving controls' canvas

    void update() override;

  private:
    bool held_ = false;
};

}  // namespace pv
