#pragma once
// The human-like test driver's limits, laid over the perfect driver: it sees what happens a
// reaction time late (every input the perfect driver wants reaches the hands that much later),
// drives with the keyboard's keys (each on or off, steering in taps that the driving controls ramp,
// no faster than a person taps), keeps below the bus's top speed (its own, slower AutopilotTuning),
// lets its line wander a little either side of the route, and takes a second or two to read each
// instruction page. Everything is seeded, so a run is the same every time.
#include <cstdint>
#include <deque>
#include <utility>

#include "game/autopilot/AutopilotTuning.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

struct HumanTuning {
    double reactionSeconds = 0.25;    // from something happening to the hands doing something about it
    double tapSeconds = 0.1;          // a key is held or left for at least this long
    float steerBand = 0.1f;           // steering within this of what is wanted is left as it is
    float wanderMetres = 0.6f;        // the line wanders up to this far either side of the route
    double wanderSeconds = 6;         // about this long from one side to the other and back
    double wanderFullAt = 8;          // m/s: slower, the line wanders less
    double readMin = 1, readMax = 2;  // seconds to read an instruction page
};

// The five keys of the driving controls a person uses.
struct DriveKeys {
    bool left = false, right = false, up = false, down = false, space = false;
    bool operator==(const DriveKeys&) const = default;
};

class HumanHands {
  public:
    explicit HumanHands(uint32_t seed, const HumanTuning& tuning = {});

    // The keys to hold now for what the perfect driver wants (`wanted`), seen a reaction time
    // late, with the steering where it is now (`steerNow`, -1..1).
    DriveKeys keys(const BusInput& wanted, float steerNow, double now);
    // How far right of the route the line runs now (m), at this speed (m/s).
    float wander(double now, float speed) const;
    // Seconds this driver takes over the instruction page of this attempt.
    double readingSeconds() const { return reading_; }
    double reactionSeconds() const { return tuning_.reactionSeconds; }

    // The perfect driver's tuning made a person's: slower everywhere, and never near the bus's
    // top speed.
    static AutopilotTuning tuning();

  private:
    HumanTuning tuning_;
    double phase1_ = 0, phase2_ = 0;
    double reading_ = 1.5;
    std::deque<std::pair<double, BusInput>> seen_;  // what was wanted, and when
    BusInput late_;
    DriveKeys held_;
    double changed_[5] = {-1e9, -1e9, -1e9, -1e9, -1e9};  // when each key last went down or up
};

}  // namespace pv
