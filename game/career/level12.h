#pragma once
// A second, simpler fire: 5 seconds after the water jet first reaches its volume the level ends
// through the level manager (later scheduled ends find it complete and do nothing).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;
class Level9;
class ParticleSystem;

class level12 : public Component {
  public:
    Ref<ParticleSystem> water;
    Ref<GameManager> gm;
    Ref<SceneObject> pipe;
    Ref<Level9> lv;

    static constexpr float kEndDelay = 5;

    void onTriggerStay(Collider& other) override;
    void wait();
};

}  // namespace pv
