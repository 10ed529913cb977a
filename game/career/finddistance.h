#pragma once
// Proximity switch: `man` is shown while the bus is within 30 units of it, hidden otherwise. It
// must not sit on `man` itself (a hidden object's components stop running).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class finddistance : public Component {
  public:
    Ref<SceneObject> man;
    Ref<Transform> other;

    static constexpr float kRadius = 30;

    void update() override;
};

}  // namespace pv
