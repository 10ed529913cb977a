#pragma once
// On the fire's volume. While the water jet ("WaterPipe") plays on it the flames shrink and go
// out 5 seconds after the first touch; 2 seconds after anything is next in the volume with the
// flames out, the level ends through the level manager, once per attempt.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class GameManager;
class Level9;
class ParticleSystem;

class FireFighter : public Component {
  public:
    Ref<ParticleSystem> p, p1, p2;
    Ref<ParticleSystem> water;
    Ref<GameManager> gm;
    Ref<SceneObject> pipe;
    Ref<Level9> lv;
    bool checker = false;

    static constexpr float kFlamesOutDelay = 5;
    static constexpr float kEndDelay = 2;

    void onTriggerStay(Collider& other) override;
    void partical();
    void wait();
};

// The fire levels' end, shared by FireFighter and level12: the jet and its controls go, the
// driving controls come back, and the level completes like any other (cash, unlock, countdown
// stopped). A level already complete is left alone.
void endFireLevel(GameManager& gm, SceneObject& pipe, ParticleSystem& water, Level9& lv);

}  // namespace pv
