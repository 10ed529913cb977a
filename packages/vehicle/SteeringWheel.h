#pragma once
// The on-screen steering wheel: put it on an image element. The finger (or mouse) that presses it
// turns it by going round its centre, up to `maxAngle` degrees either way (more than one turn, as a
// real bus wheel); let go and it springs back to the centre. Other fingers are free to work the
// pedals at the same time. steer() gives -1 (full left) .. 1 (full right).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerHandler.h"

namespace pv {

class SteeringWheel : public Component, public PointerHandler {
  public:
    float maxAngle = 450;      // degrees each way
    float returnSpeed = 720;   // degrees per second back toward the centre once released
    float deadRadius = 12;     // window pixels around the centre where a finger does not turn it

    float angle() const { return angle_; }  // degrees, clockwise on screen (right) positive
    float steer() const { return maxAngle > 0 ? Mathf::clamp(angle_ / maxAngle, -1.0f, 1.0f) : 0.0f; }
    bool isHeld() const { return holder_ >= 0; }
    void setAngle(float degrees);
    void release();

    void onPointerDown(const PointerData& p) override;
    void onPointerDrag(const PointerData& p) override;
    void onPointerUp(const PointerData& p) override;
    void update() override;
    void onDisable() override;

  private:
    bool pointerAngle(Vector2 windowPixel, float& degrees) const;
    void applyVisual();

    float angle_ = 0;
    int holder_ = -1;         // pointer id turning it, -1 when free
    float lastPointer_ = 0;   // that pointer's angle around the centre at its last event
    bool hasLast_ = false;    // false while it sits in the dead zone
};

}  // namespace pv
