/*
 * Reads ad options into one process-wide set of overrides, lays them over scene settings, and runs
 * the simulated SDK clock. Jobs are queued under a lock with a due time; advance moves the clock,
 * takes out what is due and hands it to the worker in order. Options affect only those applyTo
 * calls that come after parsing.
 */
#include "packages/ads/AdSimulation.h"

#include <algorithm>
#include <cstdlib>

namespace pv {

AdSimulationOverrides& adSimulationOverrides() {
    static AdSimulationOverrides o;
    return o;
}

void AdSimulationOverrides::applyTo(AdSimulationSettings& s) const {
    // An option that was not given leaves the scene's value. testMode has no counterpart in the
    // settings and is not copied.
    if (loadLatency) s.loadLatency = *loadLatency;
    if (fillRate) s.fillRate = *fillRate;
    if (interstitialSeconds) s.interstitialSeconds = *interstitialSeconds;
    if (rewardedSeconds) s.rewardedSeconds = *rewardedSeconds;
    if (autoClose) s.autoClose = *autoClose;
    if (seed) s.seed = *seed;
}

namespace {
template <class T>
bool number(const std::string& text, double lo, double hi, std::optional<T>& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "5s" fails. The negated range test also rejects NaN, for
    // which both comparisons are false. On failure, out keeps its value.
    if (text.empty() || !end || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = T(v);
    return true;
}
}  // namespace

bool parseAdSimulationOption(const std::string& arg, std::string* error) {
    if (arg.rfind("--ad-", 0) != 0) return false;
    AdSimulationOverrides& o = adSimulationOverrides();
    if (arg == "--ad-no-autoclose") {
        o.autoClose = false;
        return true;
    }
    if (arg == "--ad-test-mode") {
        o.testMode = true;
        return true;
    }
    auto eq = arg.find('=');
    // Without an equals sign the name is the whole argument and the value is empty, which number
    // rejects.
    std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    bool ok = false;
    if (name == "--ad-latency") ok = number(value, 0, 600, o.loadLatency);
    else if (name == "--ad-fill") ok = number(value, 0, 1, o.fillRate);
    else if (name == "--ad-duration") ok = number(value, 0.1, 600, o.interstitialSeconds);
    else if (name == "--ad-rewarded-duration") ok = number(value, 0.1, 600, o.rewardedSeconds);
    else if (name == "--ad-seed") ok = number(value, 0, 4294967295.0, o.seed);
    else {
        if (error) *error = "unknown ad option " + name;
        // True only means the argument was an ad option; the failure is reported through error.
        return true;
    }
    if (!ok && error) *error = "bad value for " + name + ": \"" + value + "\"";
    return true;
}

// ---- timeline -------------------------------------------------------------------------------

void AdTimeline::at(double due, std::function<void()> fn) {
    std::lock_guard lock(m_);
    // The sequence number keeps jobs with equal due times in posting order.
    jobs_.push_back({due, nextSeq_++, std::move(fn)});
}

size_t AdTimeline::pending() const {
    std::lock_guard lock(m_);
    return jobs_.size();
}

void AdTimeline::advance(double dt) {
    if (dt > 0) now_ += dt;
    // A job may post more work that is already due, hence the repeated rounds. After 16, the rest
    // waits for the next advance, so a job that keeps reposting itself cannot stall the frame.
    for (int round = 0; round < 16; ++round) {
        std::vector<Job> due;
        {
            std::lock_guard lock(m_);
            // Jobs not yet due move to the front and stay. The tolerance absorbs rounding: ten
            // steps of 0.1 sum to just under 1.0, yet a job due at 1.0 must run.
            auto split = std::stable_partition(jobs_.begin(), jobs_.end(),
                                               [this](const Job& j) { return j.due > now_ + 1e-9; });
            due.assign(std::make_move_iterator(split), std::make_move_iterator(jobs_.end()));
            jobs_.erase(split, jobs_.end());
        }
        if (due.empty()) return;
        std::sort(due.begin(), due.end(),
                  [](const Job& a, const Job& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        std::vector<std::function<void()>> batch;
        batch.reserve(due.size());
        for (auto& j : due) batch.push_back(std::move(j.fn));
        // The lock is released by now, so a job can call at() without deadlock.
        worker_.runBatch(batch);
    }
}

}  // namespace pv
