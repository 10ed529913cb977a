#pragma once
// The chased vehicle's getaway: a vehicle tagged "Enemy" reaching it shows the fail panel (the
// bus keeps its controls and the sound stays on).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;

class endpointLevel04 : public Component {
  public:
    Ref<GameManager> gm;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
