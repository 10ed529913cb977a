#pragma once
// Holds the active bus (tagged "Player") on its handbrake while any of `panels` is shown. At the
// fire the driving controls give way to the water-cannon controls, and a bus that arrived rolling
// would otherwise coast on past the fire with nobody at the pedals.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class HandbrakeWhileShown : public Component {
  public:
    Array<Ref<SceneObject>> panels;

    void update() override;
};

}  // namespace pv
