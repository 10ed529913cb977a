#pragma once
// A camera that frames a target from `distance` units straight ahead of it at scene start, then
// circles it slowly (7 degrees per second of game time) about the vertical axis through it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class RotateAroundCar : public Component {
  public:
    Ref<Transform> target;
    float distance = 10;

    static constexpr float kDegreesPerSecond = 7;

    void onStart() override;
    void lateUpdate() override;
};

}  // namespace pv
