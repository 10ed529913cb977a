#pragma once
// The one component through which the game shows advertising: the banner, interstitials and
// rewarded videos from the two networks. The first one loaded becomes `Instance` and survives
// every scene load; a later copy removes its own object. While the device is online it keeps
// every format loading in the background; offline it stops and starts over when access returns.
// SDK events arrive on the SDKs' thread and are handed to the main thread before any handler runs.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "game/core/AdEntryPoints.h"
#include "packages/ads/MainThreadQueue.h"
#include "packages/ads/PubraSdk.h"
#include "packages/ads/VidraSdk.h"

namespace pv {

class AdNetworks;

enum class BannerType : int { AdaptiveBanner = 0, SmartBanner = 1, NormalBanner = 2 };
PV_ENUM_NAMES(BannerType, {"AdaptiveBanner", 0}, {"SmartBanner", 1}, {"NormalBanner", 2})

class AdsManager : public Component {
public:
    static Ref<AdsManager> Instance;

    std::string pubraAppId;
    std::string pubraBannerId;
    std::string pubraInterstitialId;
    std::string pubraRewardedVideoId;
    bool useRewardedInterstitialAd = false;
    std::string pubraRewardedInterstitialId;
    BannerType selectedBannerType = BannerType::AdaptiveBanner;
    AdPosition selectedBannerPosition = AdPosition::Bottom;
    std::shared_ptr<PubraBanner> bannerAd;
    std::shared_ptr<PubraInterstitial> interstitialAd;
    std::shared_ptr<PubraRewardedVideo> rewardBasedVideoAd;
    std::shared_ptr<PubraRewardedInterstitial> rewardedInterstitialAd;
    std::string VidraAdId;
    static constexpr const char* videoZoneId = "video";
    static constexpr const char* rewardVideoZoneId = "rewardedVideo";
    int timeToLoadAds = 3;
    bool testMode = false;
    bool isAdsInitialized = false;
    bool showad = false;

    // The registered type of the parking level manager whose `Skiped` a skip reward calls.
    static inline std::string parkingManagerType = "Gamemanager";

    AdsManager();

    void onLoad() override;
    void onStart() override;
    void update() override;

    // Entry points (callers go through AdsManager::Instance, wrapped: see withAds).
    void ShowInterstitialAd(InterstitialAdnetwork adNetwork);
    void ShowInterstitialAd(int adNetwork) { ShowInterstitialAd(InterstitialAdnetwork(adNetwork)); }
    void ShowRewardedVideoAd(RewardedAdnetwork adNetwork);
    void ShowRewardedVideoAd(int adNetwork) { ShowRewardedVideoAd(RewardedAdnetwork(adNetwork)); }
    void InitialzePubraBannerAd();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ChangeBannerPosition(AdPosition position);
    void ChangeBannerPosition(int position) { ChangeBannerPosition(AdPosition(position)); }

    // Set-ups and background loaders (targets of the repeating calls).
    void InitializePubraInterstitialAd();
    void InitializePubraRewardedVideoAd();
    void InitializeVidraAd();
    void LoadAndRequestInterstitial();
    void LoadAndRequestPubraRewardedVideoAd();
    void LoadPubraRewardedInterstitialAd();
    void LoadVidraAd();

    // SDK callbacks, run on the main thread.
    void LoadRewardedInterstitialAdCallback(std::shared_ptr<PubraRewardedInterstitial> ad, const std::string& error);
    void UserEarnedRewardCallback(const Reward& reward);
    void HandleShowResult(ShowResult result);
    void HandleOnBannerAdLoaded(void* sender, const AdEventArgs& args);
    void HandleOnBannerAdFailedToLoad(void* sender, const AdEventArgs& args);
    void HandleOnInterstitialAdLoaded(void* sender, const AdEventArgs& args);
    void HandleOnInterstitialAdFailedToLoad(void* sender, const AdEventArgs& args);
    void HandleOnInterstitialAdClosed(void* sender, const AdEventArgs& args);
    void HandleRewardedAdLoaded(void* sender, const AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(void* sender, const AdEventArgs& args);
    void HandleRewardedAdClosed(void* sender, const AdEventArgs& args);
    void HandleUserEarnedReward(void* sender, const AdEventArgs& args);
    // A shown rewarded interstitial has gone (earned or closed early).
    void HandleRewardedInterstitialClosed(void* sender, const AdEventArgs& args);

    // Events waiting for the main thread (tests).
    size_t pendingEvents() const { return events_->size(); }

private:
    using Handler = void (AdsManager::*)(void*, const AdEventArgs&);
    AdNetworks& networks() const;
    PubraSdk& pubra() const;
    VidraSdk& vidra() const;
    // An SDK event handler that hands the event to the main thread, where `method` runs guarded.
    AdEvent::Handler onMain(const char* name, Handler method);
    void postToMain(const char* name, std::function<void()> fn);
    // The earned reward: 100 cash for the menu's request, else the parking skip; once per shown ad.
    void grantReward();
    // The rewarded ad on screen has gone (paid, closed early, skipped): its request is answered.
    void rewardedAdGone();
    // Shows the chosen rewarded ad; false when nothing could be shown.
    bool showRewarded(RewardedAdnetwork adNetwork);
    float loaderPeriod() const;

    std::shared_ptr<MainThreadQueue> events_;
    // The ad objects whose events already reach this manager (each is registered once).
    const void* interstitialHandlersOn_ = nullptr;
    const void* rewardedHandlersOn_ = nullptr;
};

}  // namespace pv
