#pragma once
// How the autopilot drives, as behaviours tried in a fixed order each frame (see Pilot): each
// looks at the frame's Situation and returns the inputs it wants, or nothing to let the next one
// decide. All but the recovery keep to the level's route through RouteFollowing, each in its own
// style (pace, how hard the tyres are leaned on, whether to stop at the route's end).
#include <optional>

#include "game/autopilot/AutopilotTuning.h"
#include "game/autopilot/RouteDriver.h"
#include "game/autopilot/Situation.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

// Following the route in traffic: the bend limits of the bus in use, a stop for what is ahead,
// a back-off when a car waits for the bus while the bus waits for it, and a watch on progress
// that asks for a recovery, and at last gives up, when the route stops getting shorter.
class RouteFollowing {
  public:
    struct Style {
        float maxSpeed;      // m/s, before the bus's own top speed caps it
        float lateralAccel;  // m/s² through bends
        bool stopAtEnd;      // false: through the route's end at speed (a finish line, a hideout)
        float speedCap = RouteDriver::noObstacle;  // m/s, an extra cap (an escort's)
    };

    RouteFollowing(const AutopilotTuning& tuning, float stuckSeconds)
        : tuning_(&tuning), stuckSeconds_(stuckSeconds) {}

    // A new route (a level, or a later stage of one; none when the level has no hint): driven
    // from its start, progress afresh.
    void newRoute(std::optional<RoutePath> path, double now);
    BusInput drive(const Situation& s, const Style& style);

    // Backing off after no progress, until this time of the game.
    bool recovering(double now) const { return recoverUntil_ > now; }
    // No progress after every recovery: the level is lost.
    bool stuck() const { return stuck_; }
    // Whether the leg being driven goes backwards.
    bool backwards() const;

    // The route's driver. Its tuning (the bend limits) is the one the last drive applied, which
    // a chase off the route keeps to as well.
    RouteDriver driver;

  private:
    void watchProgress(const Situation& s);

    const AutopilotTuning* tuning_;
    float stuckSeconds_;
    double lastProgressTime_ = 0;
    float bestRemaining_ = 1e30f;
    double recoverUntil_ = -1;
    int recoveries_ = 0;
    bool stuck_ = false;
    double waitingSince_ = -1;
    double backOffUntil_ = -1;
};

class Behaviour {
  public:
    explicit Behaviour(const AutopilotTuning& tuning) : t_(&tuning) {}
    virtual ~Behaviour() = default;
    virtual const char* name() const = 0;
    virtual std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) = 0;

  protected:
    const AutopilotTuning* t_;
};

// Stuck: back off against the leg's direction for a while (not in a chase, which backs away on
// its own terms).
class Recover : public Behaviour {
  public:
    using Behaviour::Behaviour;
    const char* name() const override { return "recover"; }
    std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) override;
};

// A chase: along the route while the prey is round a corner, straight at it when it is ahead
// and the way is clear (passing slower traffic a lane over), ramming it at a few m/s more than it
// goes and dropping back after each hit; or into a runaway to touch him.
class Chase : public Behaviour {
  public:
    using Behaviour::Behaviour;
    const char* name() const override { return "chase"; }
    std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) override;

  private:
    enum class Ram {
        Closing,       // after the prey
        DroppingBack,  // just hit it: a little slower, so that the next ram is a new hit
        BackingAway,   // pressed against something else
    };
    std::optional<BusInput> straightAt(const Situation& s, const Prey& prey, RouteFollowing& route);

    Ram ram_ = Ram::Closing;
    double phaseUntil_ = 0;   // the end of dropping back or backing away
    float lastStrength_ = 0;  // the prey's bar the frame before
    bool direct_ = false;     // off the route, straight at the prey
    double pressedSince_ = -1;
};

// An escort: along the route, held some way behind the vehicle the distance rule watches, and
// waiting for it when it has fallen behind.
class Escort : public Behaviour {
  public:
    using Behaviour::Behaviour;
    const char* name() const override { return "escort"; }
    std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) override;
};

// A race: flat out along the route, leaning on the tyres, through the finish.
class Race : public Behaviour {
  public:
    using Behaviour::Behaviour;
    const char* name() const override { return "race"; }
    std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) override;
};

// Everything else: along the route gently (slowly in parking) and to rest at its end.
class FollowRoute : public Behaviour {
  public:
    using Behaviour::Behaviour;
    const char* name() const override { return "route"; }
    std::optional<BusInput> decide(const Situation& s, RouteFollowing& route) override;
};

}  // namespace pv
