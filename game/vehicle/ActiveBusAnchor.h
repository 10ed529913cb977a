#pragma once
// Stands where the active bus (the one active object tagged "Player") is, every frame, so that
// scene parts that follow "the bus" (the mini-map camera and its markers) can name one object
// while the level manager picks which of the three buses is shown. When the active bus changes it
// also points the steering tuning panel at that bus's controller.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class CarChange;

class ActiveBusAnchor : public Component {
  public:
    Ref<CarChange> tuning;  // optional

    SceneObject* bus() const { return bus_.get(); }

    void update() override;
    void lateUpdate() override;

  private:
    void follow();
    Ref<SceneObject> bus_;
};

}  // namespace pv
