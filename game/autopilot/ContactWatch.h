#pragma once
// Put on the bus by the autopilot: remembers what the bus is touching (other than the ground),
// so a report can say what it ran into or is pressed against. It changes nothing in the game.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace pv {

class ContactWatch : public Component {
  public:
    // Paths of the objects the bus touches now, oldest first.
    const std::vector<std::string>& touching() const { return touching_; }
    // The last object the bus ran into, and when (game time).
    const std::string& lastHit() const { return lastHit_; }
    double lastHitTime() const { return lastHitTime_; }

    void onCollisionEnter(Collision& c) override;
    void onCollisionExit(Collision& c) override;

  private:
    std::vector<std::string> touching_;
    std::string lastHit_;
    double lastHitTime_ = -1;
};

}  // namespace pv
