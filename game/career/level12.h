#pragma once
// A second, simpler fire (a burning car): 5 seconds after the water jet first reaches its volume
// its flames go out, and the level ends through the level manager if every fire of the level is
// out by then (see endFireLevel).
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
    Ref<ParticleSystem> flames;  // optional: this fire's own flames, switched off when it is out

    static constexpr float kEndDelay = 5;

    bool out() const { return out_; }
    void onTriggerStay(Collider& other) override;
    void wait();

  private:
    bool out_ = false;
};

}  // namespace pv
