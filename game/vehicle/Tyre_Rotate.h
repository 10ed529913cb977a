#pragma once
// A traffic car's wheel spinner: while enabled it rolls its object forward by 25 degrees a 60 fps
// frame about its own x axis. The step ignores the time scale on purpose, so the wheels of a moving
// car still turn in a paused game. TrafficAI switches it on while
// the car moves and off while it brakes or stands.
#include "engine/core/Component.h"

namespace pv {

class Tyre_Rotate : public Component {
  public:
    static constexpr float DegreesPerFrame = -25.0f;

    void update() override;
};

}  // namespace pv
