#pragma once
// On the fire's volume. While the water jet ("WaterPipe") plays on it the flames shrink, and they
// go out 5 seconds after the first touch; 2 seconds later the level ends through the level
// manager if every fire of the level is out (a level12 car fire beside it included), once per
// attempt. A fire is out when its flames' emission is off.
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
    bool checker = false;  // the end has been scheduled

    static constexpr float kFlamesOutDelay = 5;
    static constexpr float kEndDelay = 2;

    bool out() const;
    void onTriggerStay(Collider& other) override;
    void partical();
    void wait();
};

// The fire levels' end, shared by FireFighter and level12: once every fire that shares the arrival
// `lv` is out, the jet and its controls go, the driving controls come back, and the level
// completes like any other (cash, unlock, countdown stopped). An attempt already over, or a fire
// still burning, leaves everything as it is.
void endFireLevel(GameManager& gm, SceneObject& pipe, ParticleSystem& water, Level9& lv);

}  // namespace pv
