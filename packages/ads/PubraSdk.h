#pragma once
// Stand-in for the Pubra mobile ads SDK: initialisation, default requests, a banner with sizes and
// positions, interstitials, the shared rewarded video and rewarded interstitials. Loads complete
// after the simulated latency and fill; every event is raised on the SDKs' worker thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace pv {

struct AdRuntime;

// Where the banner sits.
enum class AdPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
PV_ENUM_NAMES(AdPosition, {"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4},
              {"BottomRight", 5}, {"Center", 6})

enum class ScreenOrientation { Landscape, Portrait };

// Banner sizes, in the SDK's density-independent units.
struct AdSize {
    enum class Kind { Explicit, Smart, AnchoredAdaptive };
    static constexpr int FullWidth = -1;
    Kind kind = Kind::Explicit;
    int width = 320;
    int height = 50;
    ScreenOrientation orientation = ScreenOrientation::Landscape;

    AdSize() = default;
    AdSize(int w, int h) : width(w), height(h) {}
    static AdSize smartBanner();
    static AdSize anchoredAdaptive(ScreenOrientation orientation, int width);
    // Its size in window pixels for a window of this size (one unit is a 360th of the height).
    void pixels(int windowWidth, int windowHeight, float& w, float& h) const;
};

// A request with no options: the game always sends the default one.
struct AdRequest {
    class Builder {
    public:
        AdRequest build() const { return {}; }
    };
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

struct AdEventArgs {
    std::string message;  // failure text
    Reward reward;        // reward-earned only
};

// A multicast event as the SDK raises it: every handler added is called, once per add.
class AdEvent {
public:
    using Handler = std::function<void(void* sender, const AdEventArgs& args)>;
    void add(Handler h);
    size_t handlerCount() const;
    void raise(void* sender, const AdEventArgs& args) const;

private:
    mutable std::mutex m_;
    std::vector<Handler> handlers_;
};

class PubraBanner : public std::enable_shared_from_this<PubraBanner> {
public:
    PubraBanner(AdRuntime& rt, std::string unitId, AdSize size, AdPosition position);
    AdEvent OnAdLoaded, OnAdFailedToLoad;

    void loadAd(const AdRequest& request);
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    void destroy() { destroyed_ = true; }
    void setPosition(AdPosition p) { position_ = p; }

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool isLoaded() const { return loaded_; }
    bool isVisible() const { return visible_; }
    bool isDestroyed() const { return destroyed_; }
    // Shown on screen: loaded, not hidden, not destroyed.
    bool onScreen() const { return loaded_ && visible_ && !destroyed_; }

private:
    AdRuntime& rt_;
    std::string unitId_;
    AdSize size_;
    std::atomic<AdPosition> position_;
    std::atomic<bool> loaded_{false}, visible_{true}, destroyed_{false};
};

class PubraInterstitial : public std::enable_shared_from_this<PubraInterstitial> {
public:
    PubraInterstitial(AdRuntime& rt, std::string unitId) : rt_(rt), unitId_(std::move(unitId)) {}
    AdEvent OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdClosed;

    bool isLoaded() const { return loaded_; }
    void loadAd(const AdRequest& request);
    // Shows the loaded ad full screen; nothing when none is loaded.
    void show();
    const std::string& unitId() const { return unitId_; }

private:
    AdRuntime& rt_;
    std::string unitId_;
    std::atomic<bool> loaded_{false};
};

// The SDK's one shared rewarded-video object.
class PubraRewardedVideo : public std::enable_shared_from_this<PubraRewardedVideo> {
public:
    explicit PubraRewardedVideo(AdRuntime& rt) : rt_(rt) {}
    AdEvent OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdRewarded, OnAdClosed;

    bool isLoaded() const { return loaded_; }
    void loadAd(const AdRequest& request, const std::string& unitId);
    void show();

private:
    AdRuntime& rt_;
    std::atomic<bool> loaded_{false};
};

class PubraRewardedInterstitial : public std::enable_shared_from_this<PubraRewardedInterstitial> {
public:
    PubraRewardedInterstitial(AdRuntime& rt, std::string unitId) : rt_(rt), unitId_(std::move(unitId)) {}
    using EarnedReward = std::function<void(const Reward&)>;
    // Raised on the worker once the shown ad has gone, after the earned callback when it paid.
    AdEvent OnAdClosed;
    // Shows it once; the callback is raised on the worker when the reward is earned. A second
    // show of the same ad shows nothing.
    void show(EarnedReward onEarned);
    bool used() const { return used_; }
    const std::string& unitId() const { return unitId_; }

private:
    AdRuntime& rt_;
    std::string unitId_;
    std::atomic<bool> used_{false};
};

class PubraSdk {
public:
    explicit PubraSdk(AdRuntime& rt) : rt_(rt) {}

    // The network's published test unit identifiers.
    static constexpr const char* kTestBannerId = "pubra-test/banner";
    static constexpr const char* kTestInterstitialId = "pubra-test/interstitial";
    static constexpr const char* kTestRewardedVideoId = "pubra-test/rewarded-video";
    static constexpr const char* kTestRewardedInterstitialId = "pubra-test/rewarded-interstitial";

    void initialize(const std::string& appId);
    int initializeCount() const { return initializeCount_; }
    const std::string& appId() const { return appId_; }

    std::shared_ptr<PubraBanner> createBanner(const std::string& unitId, AdSize size, AdPosition position);
    std::shared_ptr<PubraInterstitial> createInterstitial(const std::string& unitId);
    std::shared_ptr<PubraRewardedVideo> rewardedVideo();
    using RewardedInterstitialLoaded =
        std::function<void(std::shared_ptr<PubraRewardedInterstitial> ad, const std::string& error)>;
    void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                  RewardedInterstitialLoaded onLoaded);

    // Banners that exist and are not destroyed, oldest first (the player draws the shown ones).
    std::vector<std::shared_ptr<PubraBanner>> banners() const;
    // Load requests made so far, by format: 0 banner, 1 interstitial, 2 rewarded video,
    // 3 rewarded interstitial.
    int loadRequests(int format) const { return loads_[format]; }
    void countLoad(int format) { ++loads_[format]; }

private:
    AdRuntime& rt_;
    int initializeCount_ = 0;
    std::string appId_;
    std::shared_ptr<PubraRewardedVideo> rewarded_;
    std::vector<std::weak_ptr<PubraBanner>> banners_;
    std::atomic<int> loads_[4] = {0, 0, 0, 0};
};

}  // namespace pv
