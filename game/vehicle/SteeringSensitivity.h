#pragma once
// Applies the player's steering sensitivity ("sensitivity", chosen in the menu's settings or in
// free ride's) to the on-screen driving controls beside it: a sensitivity of 2 moves held arrows
// and keys toward full lock twice as fast and needs half the wheel turn for it, 0.5 the other way
// round. The controls' own values are what sensitivity 1 gives. A choice made in the same scene
// applies at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class BusControls;
class SteeringWheel;

class SteeringSensitivity : public Component {
  public:
    Ref<BusControls> controls;
    Ref<SteeringWheel> wheel;  // optional

    void onStart() override;
    void update() override;

    float applied() const { return applied_; }

  private:
    float baseSteerRate_ = 0, baseMaxAngle_ = 0;
    float applied_ = 0;  // the sensitivity last applied; 0 before the first frame
};

}  // namespace pv
