#pragma once
// Escort rule, on the second escorted vehicle: every frame while enabled, the bus more than 50
// units from `object2` fails the level and stops both escorted vehicles.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;
class Level13;

class distanceFail : public Component {
  public:
    Ref<SceneObject> object2;
    Ref<GameManager> gm;
    Ref<Level13> l13;

    static constexpr float kMaxDistance = 50;

    void update() override;

  private:
    Ref<SceneObject> player;
};

}  // namespace pv
