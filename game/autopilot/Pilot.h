#pragma once
// The autopilot's driving: each frame the behaviours are tried in priority order (recover, chase,
// escort, race, follow the route) and the first that wants something drives. Make one per level
// attempt; it keeps the route being followed and what the behaviours remember between frames.
#include <array>
#include <optional>

#include "game/autopilot/AutopilotTuning.h"
#include "game/autopilot/Behaviours.h"
#include "game/autopilot/Situation.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

class Pilot {
  public:
    Pilot(const AutopilotTuning& tuning, float stuckSeconds);
    Pilot(const Pilot&) = delete;
    Pilot& operator=(const Pilot&) = delete;

    void newRoute(std::optional<RoutePath> path, double now) { route_.newRoute(std::move(path), now); }
    BusInput decide(const Situation& s);
    // Keeps the line this far right of the route (m): a person's wander.
    void wander(float metres) { route_.driver.tuning.lateralOffset = metres; }

    // No progress after every recovery: the level is lost.
    bool stuck() const { return route_.stuck(); }
    const RouteDriver& driver() const { return route_.driver; }
    // The behaviour that drove the last frame ("route", "chase", ...).
    const char* driving() const { return driving_; }
    const AutopilotTuning& tuning() const { return tuning_; }

  private:
    AutopilotTuning tuning_;
    RouteFollowing route_;
    Recover recover_{tuning_};
    Chase chase_{tuning_};
    Escort escort_{tuning_};
    Race race_{tuning_};
    FollowRoute follow_{tuning_};
    std::array<Behaviour*, 5> order_{&recover_, &chase_, &escort_, &race_, &follow_};
    const char* driving_ = "";
};

}  // namespace pv
