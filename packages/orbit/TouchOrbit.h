#pragma once
// Orbits the menu camera around a target (the shown bus): a drag with one finger or the mouse turns
// the view about the target (yaw freely, pitch within limits), a pinch or the mouse wheel moves it
// nearer or farther within limits. Pointers that went down on the UI (buttons, panels) are left to
// the UI. Acts only while enabled; the camera keeps facing the target's point.
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class TouchOrbit : public Component {
  public:
    Ref<Transform> target;
    Vector3 targetOffset{0, 1.5f, 0};  // the point looked at, relative to the target's position
    float distance = 10;
    float minDistance = 5;
    float maxDistance = 20;
    float minPitch = 5;    // degrees above the horizon
    float maxPitch = 60;
    float degreesPerPixel = 0.25f;  // of drag, at the reference height of 720 pixels
    float wheelStep = 1;            // distance per wheel notch
    bool startFromPose = true;      // take yaw, pitch and distance from where the camera stands at start

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void setAngles(float yawDegrees, float pitchDegrees);

    void onStart() override;
    void onDisable() override;
    void lateUpdate() override;

  private:
    void apply();
    Vector3 pivotPoint() const;

    float yaw_ = 0, pitch_ = 20;
    std::map<int, Vector2> owned_;  // pointers pressed off the UI, by id, at their last position
};

}  // namespace pv
