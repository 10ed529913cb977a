#pragma once
// The water cannon on the roof of the bus in use, worked from the water-jet controls: it rides on
// the active bus (tagged "Player") at `mount`, turns and tilts while a control is held, and
// sprays while the spray control is held (the jet object `pipe` carries the "WaterPipe" volume
// that puts out fires, and the water emitter).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class WaterCannon : public Component {
  public:
    Ref<SceneObject> pipe;
    Vector3 mount{0, 3.4f, 2.5f};  // on the bus, in its own axes
    float yawSpeed = 50;           // degrees per second of game time
    float pitchSpeed = 25;
    float minPitch = -10, maxPitch = 35;
    float yaw = 0, pitch = 8;  // relative to the bus's heading; pitch up

    // Held controls: -1, 0 or 1.
    void Turn(int direction);
    void Tilt(int direction);
    void Spray(bool on);

    void lateUpdate() override;

  private:
    int turn_ = 0, tilt_ = 0;
};

}  // namespace pv
