#pragma once
// Shows the selected bus's brake lights while the brake pedal is held. The lights of bus 0, 2 and
// 1 are `lights`, `lights_2` and `lights_3`; "Cars" is read on every press and release.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;

class breaklights : public Component {
  public:
    Ref<SceneObject> lights, lights_2, lights_3;

    void bbreak();
    void bbreak_off();

    // The brake-light object of bus `cars` (0 -> first, 2 -> second, 1 -> third); null for any
    // other value. The free-ride manager maps its own fields the same way.
    static SceneObject* lightsOf(int cars, const Ref<SceneObject>& bus0, const Ref<SceneObject>& bus2,
                                 const Ref<SceneObject>& bus1);
};

}  // namespace pv
