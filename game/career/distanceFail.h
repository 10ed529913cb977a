#pragma once
// Escort rule, on the second escorted vehicle: every frame while enabled, the bus more than 50
// units from `object2` fails the level ("The escort fell too far behind.") and stops both escorted
// vehicles. While it watches, `display` shows the player the distance and the most allowed
// ("23 m / 50 m" on `readout`).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;
class Level13;
class Text;

class distanceFail : public Component {
  public:
    Ref<SceneObject> object2;
    Ref<GameManager> gm;
    Ref<Level13> l13;
    Ref<SceneObject> display;  // optional: shown while the rule watches
    Ref<Text> readout;         // optional

    static constexpr float kMaxDistance = 50;

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    Ref<SceneObject> player;
};

}  // namespace pv
