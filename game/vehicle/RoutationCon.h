#pragma once
// A turntable: spins its object about its own vertical axis at `speed` degrees per second of game
// time (standing still while the game is paused).
#include "engine/core/Component.h"

namespace pv {

class RoutationCon : public Component {
  public:
    float speed = 15;
    void update() override;
};

}  // namespace pv
