#pragma once
// The fuel pump: while the bus stands in its volume the gauge fills (0.2 per second of game time,
// each physics step); full, the level is complete, once. Driving off costs 0.2 of the gauge.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Image;

class gasfill : public Component {
  public:
    Ref<Image> img;
    Ref<SceneObject> game;

    static constexpr float kFillPerSecond = 0.2f;
    static constexpr float kLeavePenalty = 0.2f;

    bool completed() const { return completed_; }

    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

  private:
    bool completed_ = false;
};

}  // namespace pv
