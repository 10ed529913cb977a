#pragma once
// Stand-in for the Vidra video ads SDK: initialise with a game identifier, then load, test and
// show placements by name ("video" and "rewardedVideo"). A show with a result callback reports
// failed, skipped or finished on the SDKs' worker thread.
#include <atomic>
#include <functional>
#include <string>

namespace pv {

struct AdRuntime;

enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

class VidraSdk {
public:
    static constexpr const char* kVideo = "video";
    static constexpr const char* kRewardedVideo = "rewardedVideo";

    explicit VidraSdk(AdRuntime& rt) : rt_(rt) {}

    bool isInitialized() const { return initialized_; }
    // An empty game identifier leaves the SDK uninitialised.
    void initialize(const std::string& gameId);
    int initializeCount() const { return initializeCount_; }

    bool isReady(const std::string& placement) const;
    void load(const std::string& placement);
    void show(const std::string& placement);
    void show(const std::string& placement, std::function<void(ShowResult)> onResult);
    int loadRequests(const std::string& placement) const;

private:
    // 0 "video", 1 "rewardedVideo", -1 any other name.
    static int slot(const std::string& placement);
    AdRuntime& rt_;
    std::atomic<bool> initialized_{false};
    int initializeCount_ = 0;
    std::atomic<bool> ready_[2] = {false, false};
    std::atomic<int> loads_[2] = {0, 0};
};

}  // namespace pv
