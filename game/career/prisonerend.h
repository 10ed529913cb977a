#pragma once
// The prisoner's escape point: the moving target (tagged "StartPoint") reaching it shows the
// fail panel.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;

class prisonerend : public Component {
  public:
    Ref<GameManager> gm;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
