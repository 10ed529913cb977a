#include "game/autopilot/HumanHands.h"

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

// A small generator of the same numbers on every machine: 0 <= next() < 1.
struct Seeded {
    uint64_t state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / double(1ULL << 53);
    }
};

constexpr double kTau = 6.283185307179586;

}  // namespace

HumanHands::HumanHands(uint32_t seed, const HumanTuning& tuning) : tuning_(tuning) {
    Seeded r{uint64_t(seed) * 2654435761ULL + 1};
    phase1_ = r.next() * kTau;
    phase2_ = r.next() * kTau;
    reading_ = tuning_.readMin + (tuning_.readMax - tuning_.readMin) * r.next();
}

AutopilotTuning HumanHands::tuning() {
    AutopilotTuning t;
    t.pace.career = 10.0f;
    t.pace.chase = 12.5f;
    t.pace.race = 15.0f;
    t.pace.lateralGentle = 1.8f;
    t.pace.lateralHard = 2.8f;
    t.pace.topSpeedShare = 0.8f;
    t.chase.ramMax = 12.5f;
    t.chase.runawaySpeed = 13.0f;
    return t;
}

float HumanHands::wander(double now, float speed) const {
    // Two slow swings of unrelated periods: never the same twice, never sudden; a person keeps
    // a closer line at a crawl (round a tight corner) than on the open road.
    double w = kTau / tuning_.wanderSeconds;
    double s = 0.6 * std::sin(w * now + phase1_) + 0.4 * std::sin(w * 0.37 * now + phase2_);
    double care = std::min(1.0, std::fabs(double(speed)) / tuning_.wanderFullAt);
    return float(tuning_.wanderMetres * s * care);
}

DriveKeys HumanHands::keys(const BusInput& wanted, float steerNow, double now) {
    // What was wanted a reaction time ago is what the hands act on now.
    seen_.emplace_back(now, wanted);
    const double due = now - tuning_.reactionSeconds + 1e-6;
    while (!seen_.empty() && seen_.front().first <= due) {
        late_ = seen_.front().second;
        seen_.pop_front();
    }
    DriveKeys want;
    // Steering in taps: toward what is wanted while short of it; held at full lock.
    const float w = late_.steer, err = w - steerNow, band = tuning_.steerBand;
    want.right = err > band || (w > band && (err > 0 || w > 0.95f));
    want.left = err < -band || (w < -band && (err < 0 || w < -0.95f));
    want.up = late_.throttle > 0;
    want.down = late_.brake > 0;
    want.space = late_.handbrake;
    // A key changes no faster than a finger taps.
    bool* held[5] = {&held_.left, &held_.right, &held_.up, &held_.down, &held_.space};
    const bool wanted5[5] = {want.left, want.right, want.up, want.down, want.space};
    for (int k = 0; k < 5; ++k)
        if (*held[k] != wanted5[k] && now - changed_[k] >= tuning_.tapSeconds - 1e-6) {
            *held[k] = wanted5[k];
            changed_[k] = now;
        }
    return held_;
}

}  // namespace pv
