#include "game/autopilot/Pilot.h"

namespace pv {

Pilot::Pilot(const AutopilotTuning& tuning, float stuckSeconds)
    : tuning_(tuning), route_(tuning_, stuckSeconds) {}

BusInput Pilot::decide(const Situation& s) {
    for (Behaviour* b : order_)
        if (std::optional<BusInput> in = b->decide(s, route_)) {
            driving_ = b->name();
            return *in;
        }
    driving_ = "";
    return {};  // FollowRoute always decides; nothing is reached here
}

}  // namespace pv
