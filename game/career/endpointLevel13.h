#pragma once
// Escort destination: an escorted vehicle ("Enemy") arriving completes the level and stops both.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;
class Level13;

class endpointLevel13 : public Component {
  public:
    Ref<GameManager> gm;
    Ref<Level13> l13;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
