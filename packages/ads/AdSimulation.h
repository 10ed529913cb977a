#pragma once
// How the two ad network stand-ins behave on this machine: how long a load takes, how often it
// fills, how long a shown ad runs. The values come from scene data (an AdNetworkSimulator on the
// ad manager's object) and from the command line, which wins.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace pv {

struct AdSimulationSettings {
    double loadLatency = 1.0;          // real seconds from a load request to its loaded/failed event
    double fillRate = 1.0;             // chance that a load fills (0..1)
    std::string noFillMessage = "No fill";
    double interstitialSeconds = 5.0;  // a shown interstitial or Vidra video runs this long
    double closableAfter = 2.0;        // the close button of a full-screen ad appears after this
    double rewardedSeconds = 5.0;      // a rewarded ad counts down this long, then pays and closes
    bool autoClose = true;             // headless: interstitials close by themselves at their end
    uint32_t seed = 20241;
};

// Values given on the command line; they win over the scene's values.
struct AdSimulationOverrides {
    std::optional<double> loadLatency, fillRate, interstitialSeconds, rewardedSeconds;
    std::optional<bool> autoClose;
    std::optional<uint32_t> seed;
    std::optional<bool> testMode;  // the ad manager's test mode (its scene field otherwise)
    void applyTo(AdSimulationSettings& s) const;
};
// Process-wide (the command line writes them before the engine starts).
AdSimulationOverrides& adSimulationOverrides();
// Reads one "--ad-..." command-line option into the defaults: --ad-latency=S, --ad-fill=0..1,
// --ad-seed=N, --ad-duration=S, --ad-rewarded-duration=S, --ad-no-autoclose, --ad-test-mode. Returns false when
// the option is not an ad option; sets *error when it is one with a bad value.
bool parseAdSimulationOption(const std::string& arg, std::string* error);

// The SDKs' background thread. Events are raised on it, never on the game's main thread, as the
// real SDKs do; the main thread hands it each batch of due work and waits for the batch to finish,
// so delivery order stays the same from run to run. (A build without threads runs the batch on
// the calling thread: app/web/InlineAdWorker.cpp.)
class AdWorker {
public:
    AdWorker();
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    void runBatch(std::vector<std::function<void()>>& tasks);
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    void loop();
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::function<void()>>* batch_ = nullptr;
    bool done_ = false, quit_ = false;
    std::thread thread_;
};

// Work that falls due at a time on the SDKs' clock (real seconds, so ads load while the game is
// paused).
class AdTimeline {
public:
    double now() const { return now_; }
    void at(double due, std::function<void()> fn);
    void after(double delay, std::function<void()> fn) { at(now_ + delay, std::move(fn)); }
    // Moves the clock on and runs, on the worker, everything due by then (work posted by that
    // work included, when it is due too).
    void advance(double dt);
    size_t pending() const;
    std::thread::id workerThread() const { return worker_.threadId(); }

private:
    struct Job {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    mutable std::mutex m_;  // jobs may be posted from the worker while it runs a batch
    std::vector<Job> jobs_;
    uint64_t nextSeq_ = 0;
    double now_ = 0;
    AdWorker worker_;
};

}  // namespace pv
