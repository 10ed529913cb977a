/*
 * Sets up two ad networks while the device is online, keeps their full-screen ads loading through
 * repeating calls, and pays for rewarded ads that were watched. SDK callbacks do no work
 * themselves: they post closures to a shared queue, and update() drains it so the handlers run on
 * the main thread. A reward request travels in RewardFlags: requestReward() sets the flags,
 * showRewarded() opens the showad guard when an ad appears, and grantReward() pays and closes the
 * guard. The flags must therefore be set before the show and survive until the reward event is
 * handled.
 */
#include "game/ads/AdsManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Progression.h"
#include "packages/ads/AdNetworks.h"

namespace pv {

// Set in onLoad() by the first manager. Callers elsewhere go through withAds(), which copes with
// there being none.
Ref<AdsManager> AdsManager::Instance;

// The op names double as the strings given to callRepeating() and cancelCalls(), so renaming a
// loader means changing both places. The casts pick the int overloads, since the enum overloads
// share their names.
PV_COMPONENT(AdsManager) {
    t.staticField("Instance", &AdsManager::Instance)
        .field("pubraAppId", &AdsManager::pubraAppId)
        .field("pubraBannerId", &AdsManager::pubraBannerId)
        .field("pubraInterstitialId", &AdsManager::pubraInterstitialId)
        .field("pubraRewardedVideoId", &AdsManager::pubraRewardedVideoId)
        .field("useRewardedInterstitialAd", &AdsManager::useRewardedInterstitialAd)
        .field("pubraRewardedInterstitialId", &AdsManager::pubraRewardedInterstitialId)
        .field("selectedBannerType", &AdsManager::selectedBannerType)
        .field("selectedBannerPosition", &AdsManager::selectedBannerPosition)
        .field("VidraAdId", &AdsManager::VidraAdId)
        .field("timeToLoadAds", &AdsManager::timeToLoadAds)
        .field("testMode", &AdsManager::testMode)
        .field("isAdsInitialized", &AdsManager::isAdsInitialized)
        .field("showad", &AdsManager::showad)
        .op("ShowInterstitialAd", static_cast<void (AdsManager::*)(int)>(&AdsManager::ShowInterstitialAd))
        .op("ShowRewardedVideoAd", static_cast<void (AdsManager::*)(int)>(&AdsManager::ShowRewardedVideoAd))
        .op("InitialzePubraBannerAd", &AdsManager::InitialzePubraBannerAd)
        .op("ShowBanner", &AdsManager::ShowBanner)
        .op("HideBanner", &AdsManager::HideBanner)
        .op("DestroyBanner", &AdsManager::DestroyBanner)
        .op("ChangeBannerPosition", static_cast<void (AdsManager::*)(int)>(&AdsManager::ChangeBannerPosition))
        .op("InitializePubraInterstitialAd", &AdsManager::InitializePubraInterstitialAd)
        .op("InitializePubraRewardedVideoAd", &AdsManager::InitializePubraRewardedVideoAd)
        .op("InitializeVidraAd", &AdsManager::InitializeVidraAd)
        .op("LoadAndRequestInterstitial", &AdsManager::LoadAndRequestInterstitial)
        .op("LoadAndRequestPubraRewardedVideoAd", &AdsManager::LoadAndRequestPubraRewardedVideoAd)
        .op("LoadPubraRewardedInterstitialAd", &AdsManager::LoadPubraRewardedInterstitialAd)
        .op("LoadVidraAd", &AdsManager::LoadVidraAd)
        .onReset([] {
            // These values are static and belong to no manager object, so a new manager would not
            // restore them; the reset does it by hand.
            RewardFlags::showrewarded = false;
            RewardFlags::skipedd = false;
            AdsManager::parkingManagerType = "Gamemanager";
        });
}

// The queue is shared so that SDK callbacks can hold it weakly and find out whether the manager
// still exists.
AdsManager::AdsManager() : events_(std::make_shared<MainThreadQueue>()) {}

// Throws instead of returning null, so pubra() and vidra() can hand out plain references.
AdNetworks& AdsManager::networks() const {
    AdNetworks* n = AdNetworks::of(engine());
    if (!n) throw EngineError("the ad networks are not available");
    return *n;
}
PubraSdk& AdsManager::pubra() const { return networks().pubra(); }
VidraSdk& AdsManager::vidra() const { return networks().vidra(); }

// A timeToLoadAds of 0 or -5 gives 1.0, and the default 3 gives 3.0. The value is read when a
// repeating call starts, so a later change to the field counts only from the next set-up.
float AdsManager::loaderPeriod() const {
    // A period of 0 or less would send a request many times a frame.
    return float(std::max(timeToLoadAds, 1));
}

void AdsManager::postToMain(const char* name, std::function<void()> fn) {
    // Only this manager drains its queue, so `this` is alive whenever the work runs.
    events_->post([this, name, fn = std::move(fn)] { guarded(name, fn); });
}

// The returned handler may outlive the manager, so it holds the queue weakly and uses `this` only
// inside the posted work. Locking the queue keeps it alive during the post. The event arguments
// are copied into the closure because the reference ends with the SDK's call.
AdEvent::Handler AdsManager::onMain(const char* name, Handler method) {
    std::weak_ptr<MainThreadQueue> queue = events_;
    return [queue, this, name, method](void* sender, const AdEventArgs& args) {
        auto q = queue.lock();
        if (!q) return;  // the manager has gone
        q->post([this, name, method, sender, args] { guarded(name, [&] { (this->*method)(sender, args); }); });
    };
}

// ---- lifecycle --------------------------------------------------------------------------------

void AdsManager::onLoad() {
    // The `live != this` test lets the manager that already holds Instance pass through again
    // without removing itself.
    if (AdsManager* live = Instance.get(); live && live != this) {
        // A later copy: hidden at once (no more callbacks), gone at the end of the frame.
        gameObject().setActive(false);
        engine().destroy(&gameObject());
        return;
    }
    Instance = this;
    // The queue, the loaded ads and their registered handlers all belong to this object, so it has
    // to outlast the scene that created it.
    gameObject().dontDestroyOnLoad();
}

void AdsManager::onStart() {
    // The simulation override, when set, beats the field: an override of false with testMode true
    // keeps the configured ids. Only the Pubra ad unit ids are replaced; pubraAppId and VidraAdId
    // stay. This has to happen before the first set-up in update(), which creates the interstitial
    // with its id.
    if (!adSimulationOverrides().testMode.value_or(testMode)) return;
    pubraBannerId = PubraSdk::kTestBannerId;
    pubraInterstitialId = PubraSdk::kTestInterstitialId;
    pubraRewardedVideoId = PubraSdk::kTestRewardedVideoId;
    pubraRewardedInterstitialId = PubraSdk::kTestRewardedInterstitialId;
}

void AdsManager::update() {
    // Drained before the online check, so a reward or close event that is already waiting is still
    // handled when the connection has just dropped.
    events_->drain([](std::function<void()>& fn) { fn(); });

    if (!application().online()) {
        // Stopping the loaders here goes together with clearing isAdsInitialized: the next online
        // update runs the whole set-up again and starts them afresh, without a second set beside
        // the old one. The ad objects themselves are kept.
        cancelCalls();
        isAdsInitialized = false;
        return;
    }
    if (isAdsInitialized) return;
    if (!pubraAppId.empty()) pubra().initialize(pubraAppId);
    InitializePubraInterstitialAd();
    InitializePubraRewardedVideoAd();
    // No id check here: the loader makes it and cancels its own repetition when the id is empty.
    if (useRewardedInterstitialAd) callRepeating("LoadPubraRewardedInterstitialAd", 1, loaderPeriod());
    if (!VidraAdId.empty()) {
        InitializeVidraAd();
        callRepeating("LoadVidraAd", 1, loaderPeriod());
    }
    // Set last, so a set-up step that throws leaves it false and the set-up is tried again at the
    // next online update.
    isAdsInitialized = true;
}

// ---- set-ups and loaders ----------------------------------------------------------------------

void AdsManager::InitializePubraInterstitialAd() {
    // Returning before callRepeating() means no loader runs for this format, and the message
    // appears once per set-up instead of once per period.
    if (pubraInterstitialId.empty()) {
        log().info("Pubra Interstitial ID Cannot Be Empty...");
        return;
    }
    if (!interstitialAd) interstitialAd = pubra().createInterstitial(pubraInterstitialId);
    // Set-up runs again after each loss of connection, but the ad object stays the same. Comparing
    // its address adds the handlers once per object; otherwise, after two reconnections, one close
    // would be handled three times.
    if (interstitialHandlersOn_ != interstitialAd.get()) {
        interstitialHandlersOn_ = interstitialAd.get();
        interstitialAd->OnAdLoaded.add(onMain("HandleOnInterstitialAdLoaded", &AdsManager::HandleOnInterstitialAdLoaded));
        interstitialAd->OnAdFailedToLoad.add(
            onMain("HandleOnInterstitialAdFailedToLoad", &AdsManager::HandleOnInterstitialAdFailedToLoad));
        interstitialAd->OnAdClosed.add(onMain("HandleOnInterstitialAdClosed", &AdsManager::HandleOnInterstitialAdClosed));
    }
    // Outside the handler check on purpose: going offline cancelled this call, so every set-up has
    // to start it again.
    callRepeating("LoadAndRequestInterstitial", 1, loaderPeriod());
}

void AdsManager::InitializePubraRewardedVideoAd() {
    if (pubraRewardedVideoId.empty()) {
        log().info("Pubra Rewarded Video ID Cannot Be Empty...");
        return;
    }
    // No id is passed here, unlike for the interstitial; it goes with each load request instead.
    if (!rewardBasedVideoAd) rewardBasedVideoAd = pubra().rewardedVideo();
    if (rewardedHandlersOn_ != rewardBasedVideoAd.get()) {
        rewardedHandlersOn_ = rewardBasedVideoAd.get();
        rewardBasedVideoAd->OnAdLoaded.add(onMain("HandleRewardedAdLoaded", &AdsManager::HandleRewardedAdLoaded));
        rewardBasedVideoAd->OnAdFailedToLoad.add(
            onMain("HandleRewardedAdFailedToLoad", &AdsManager::HandleRewardedAdFailedToLoad));
        // For one ad, the reward must be handled before the close. Closing clears the request
        // flags, and a reward arriving after that finds nothing to pay.
        rewardBasedVideoAd->OnAdRewarded.add(onMain("HandleUserEarnedReward", &AdsManager::HandleUserEarnedReward));
        rewardBasedVideoAd->OnAdClosed.add(onMain("HandleRewardedAdClosed", &AdsManager::HandleRewardedAdClosed));
    }
    callRepeating("LoadAndRequestPubraRewardedVideoAd", 1, loaderPeriod());
}

void AdsManager::InitializeVidraAd() {
    // The check lets the set-up after a reconnection call this again without a second
    // initialization.
    if (!vidra().isInitialized()) vidra().initialize(VidraAdId);
}

void AdsManager::LoadAndRequestInterstitial() {
    // Called both by the repeating call and by the close handler, so it must do nothing while an
    // ad is already waiting to be shown.
    if (!interstitialAd || interstitialAd->isLoaded()) return;
    interstitialAd->loadAd(AdRequest::Builder().build());
}

void AdsManager::LoadAndRequestPubraRewardedVideoAd() {
    if (!rewardBasedVideoAd || rewardBasedVideoAd->isLoaded()) return;
    rewardBasedVideoAd->loadAd(AdRequest::Builder().build(), pubraRewardedVideoId);
}

void AdsManager::LoadPubraRewardedInterstitialAd() {
    if (pubraRewardedInterstitialId.empty()) {
        log().info("Pubra Rewarded Interstitial ID Cannot Be Empty...");
        // The loader stops its own repetition, so an empty id is logged once per set-up and not at
        // every period.
        cancelCalls("LoadPubraRewardedInterstitialAd");
        return;
    }
    // Same hand-over as in onMain(): the queue is held weakly, and the closure's shared pointer
    // keeps the new ad alive until the main thread stores it.
    std::weak_ptr<MainThreadQueue> queue = events_;
    pubra().loadRewardedInterstitial(
        pubraRewardedInterstitialId, AdRequest::Builder().build(),
        [queue, this](std::shared_ptr<PubraRewardedInterstitial> ad, const std::string& error) {
            if (auto q = queue.lock())
                q->post([this, ad, error] {
                    guarded("LoadRewardedInterstitialAdCallback", [&] { LoadRewardedInterstitialAdCallback(ad, error); });
                });
        });
}

void AdsManager::LoadVidraAd() {
    // Each placement is loaded again once it has been shown, whatever the other one holds.
    VidraSdk& v = vidra();
    // Until the network is ready this simply waits: the repeating call comes back a period later.
    if (!v.isInitialized()) return;
    if (!v.isReady(videoZoneId)) v.load(videoZoneId);
    if (!v.isReady(rewardVideoZoneId)) v.load(rewardVideoZoneId);
}

// ---- banner -----------------------------------------------------------------------------------

void AdsManager::InitialzePubraBannerAd() {
    if (pubraBannerId.empty()) {
        log().info("Pubra Banner ID Cannot Be Empty...");
        return;
    }
    // Calling this again replaces the banner, for instance after selectedBannerType or
    // selectedBannerPosition has changed.
    if (bannerAd) bannerAd->destroy();
    AdSize size;
    switch (selectedBannerType) {
        case BannerType::AdaptiveBanner: {
            // A square screen counts as landscape: 1920x1080 and 1080x1080 give Landscape,
            // 1080x1920 gives Portrait.
            auto orientation = engine().screenWidth() >= engine().screenHeight() ? ScreenOrientation::Landscape
                                                                                  : ScreenOrientation::Portrait;
            size = AdSize::anchoredAdaptive(orientation, AdSize::FullWidth);
            break;
        }
        case BannerType::SmartBanner: size = AdSize::smartBanner(); break;
        case BannerType::NormalBanner: size = AdSize(420, 50); break;
    }
    bannerAd = pubra().createBanner(pubraBannerId, size, selectedBannerPosition);
    // The banner object is new on each call, so its handlers need no address check. They are added
    // before loadAd() so that its outcome cannot be missed.
    bannerAd->OnAdLoaded.add(onMain("HandleOnBannerAdLoaded", &AdsManager::HandleOnBannerAdLoaded));
    bannerAd->OnAdFailedToLoad.add(onMain("HandleOnBannerAdFailedToLoad", &AdsManager::HandleOnBannerAdFailedToLoad));
    bannerAd->loadAd(AdRequest::Builder().build());
}

void AdsManager::ShowBanner() {
    // Without a banner the request is dropped, not remembered: one created later does not know of
    // it.
    if (bannerAd) bannerAd->show();
}
void AdsManager::HideBanner() {
    if (bannerAd) bannerAd->hide();
}
void AdsManager::DestroyBanner() {
    if (!bannerAd) return;
    bannerAd->destroy();
    // Dropping the pointer turns show, hide and move into no-ops until InitialzePubraBannerAd()
    // creates another banner.
    bannerAd.reset();
}
void AdsManager::ChangeBannerPosition(AdPosition position) {
    if (bannerAd) bannerAd->setPosition(position);
}

// ---- showing ----------------------------------------------------------------------------------

void AdsManager::ShowInterstitialAd(InterstitialAdnetwork adNetwork) {
    // An interstitial that is not loaded is skipped silently; nothing is queued to appear later.
    auto showPubra = [this] {
        if (interstitialAd && interstitialAd->isLoaded()) interstitialAd->show();
    };
    switch (adNetwork) {
        case InterstitialAdnetwork::PubraInterstitial: showPubra(); break;
        case InterstitialAdnetwork::VidraVideo:
            if (vidra().isInitialized() && vidra().isReady(videoZoneId)) vidra().show(videoZoneId);
            break;
        case InterstitialAdnetwork::VidraVideoOrPubraInterstitial:
            // Vidra has first choice, and Pubra is tried only when Vidra's placement is not ready.
            if (vidra().isReady(videoZoneId)) vidra().show(videoZoneId);
            else showPubra();
            break;
        // The int overload can cast any number to the enum, so unknown values do reach this point
        // and show nothing.
        default: break;
    }
}

void AdsManager::ShowRewardedVideoAd(RewardedAdnetwork adNetwork) {
    // A request that shows nothing leaves no reward pending for a later video.
    if (!showRewarded(adNetwork)) RewardFlags::clear();
}

// True means that an ad is up whose events will answer the request. False makes
// ShowRewardedVideoAd() drop the request, and in the combined case moves on to the next format.
bool AdsManager::showRewarded(RewardedAdnetwork adNetwork) {
    // Each rewarded ad that is shown may grant once: the guard opens again for it.
    auto showPubraVideo = [this] {
        if (!rewardBasedVideoAd || !rewardBasedVideoAd->isLoaded()) return false;
        // Whether the ad appeared is read from its state: a shown ad is no longer loaded, so one
        // that is still loaded never reached the screen.
        rewardBasedVideoAd->show();
        if (rewardBasedVideoAd->isLoaded()) return false;  // another full-screen ad is up
        // Opening the guard after show() is early enough, because a reward event is only queued
        // and cannot be handled before a later drain. A failed show leaves the guard as it was.
        showad = false;
        return true;
    };
    auto showRewardedInterstitial = [this] {
        std::shared_ptr<PubraRewardedInterstitial> ad = rewardedInterstitialAd;
        if (!ad || ad->used()) return false;
        std::weak_ptr<MainThreadQueue> queue = events_;
        // Added at show time because each load delivers a new ad object, so there is no lasting
        // one to register with during set-up.
        ad->OnAdClosed.add(
            onMain("RewardedInterstitialClosed", &AdsManager::HandleRewardedInterstitialClosed));
        ad->show([queue, this](const Reward& r) {
            if (auto q = queue.lock())
                q->post([this, r] { guarded("UserEarnedRewardCallback", [&] { UserEarnedRewardCallback(r); }); });
        });
        // As with the video, the ad's own state tells whether it was shown: one still unused did
        // not appear.
        if (!ad->used()) return false;
        showad = false;
        return true;
    };
    auto showVidra = [this](bool withResult) {
        VidraSdk& v = vidra();
        if (!v.isInitialized() || !v.isReady(rewardVideoZoneId)) return false;
        if (!withResult) {
            // Shown without a result callback, so nothing will answer a request.
            v.show(rewardVideoZoneId);
            return false;
        }
        showad = false;
        std::weak_ptr<MainThreadQueue> queue = events_;
        v.show(rewardVideoZoneId, [queue, this](ShowResult r) {
            if (auto q = queue.lock())
                q->post([this, r] { guarded("HandleShowResult", [&] { HandleShowResult(r); }); });
        });
        return true;
    };
    switch (adNetwork) {
        case RewardedAdnetwork::PubraRewardedVideo:
            return showPubraVideo();
        case RewardedAdnetwork::PubraRewardedInterstitial:
            return showRewardedInterstitial();
        case RewardedAdnetwork::VidraRewardedVideo:
            return showVidra(false);
        case RewardedAdnetwork::VidraRewardedVideoOrPubraRewardedVideoOrRewardedInterstitial:
            // The first format that shows an ad ends the chain. With Vidra not ready and the Pubra
            // video loaded, this is false || true, and the rewarded interstitial is kept for
            // another time.
            return showVidra(true) || showPubraVideo() || showRewardedInterstitial();
        default:
            return false;
    }
}

// ---- SDK callbacks ----------------------------------------------------------------------------

void AdsManager::LoadRewardedInterstitialAdCallback(std::shared_ptr<PubraRewardedInterstitial> ad,
                                                    const std::string& error) {
    // A failed load leaves the ad already held in place.
    if (error.empty()) rewardedInterstitialAd = std::move(ad);
}

void AdsManager::UserEarnedRewardCallback(const Reward&) {
    log().info("UserEarnedRewardCallback(Rewarded Interstitial) event received. Give Reward To User");
    grantReward();
}

void AdsManager::HandleShowResult(ShowResult result) {
    // Only a finished video pays. The reward comes before rewardedAdGone(), which clears the flags
    // that grantReward() reads.
    if (result == ShowResult::Finished) {
        log().info("Video completed. User rewarded  credits.");
        grantReward();
    }
    rewardedAdGone();
}

void AdsManager::HandleOnBannerAdLoaded(void*, const AdEventArgs&) {
    log().info("HandleOnBannerAdLoaded event received... Banner Is Loaded...");
}
void AdsManager::HandleOnBannerAdFailedToLoad(void*, const AdEventArgs& args) {
    log().info("HandleOnBannerAdFailedToLoad event received with message: " + args.message);
}
void AdsManager::HandleOnInterstitialAdLoaded(void*, const AdEventArgs&) {
    log().info("HandleOnInterstitialAdLoaded event received... Interstitial Ad Loaded...");
}
void AdsManager::HandleOnInterstitialAdFailedToLoad(void*, const AdEventArgs& args) {
    log().info("HandleOnInterstitialAdFailedToLoad event received with message: " + args.message);
}
void AdsManager::HandleOnInterstitialAdClosed(void*, const AdEventArgs&) {
    // Asks for the next ad at once instead of waiting for the repeating call.
    LoadAndRequestInterstitial();
    log().info("HandleOnInterstitialAdClosed event received");
}
void AdsManager::HandleRewardedAdLoaded(void*, const AdEventArgs&) { log().info("HandleRewardedAdLoaded event received"); }
void AdsManager::HandleRewardedAdFailedToLoad(void*, const AdEventArgs& args) {
    log().info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}
void AdsManager::HandleRewardedAdClosed(void*, const AdEventArgs&) {
    // Clears the request even when no reward came, so a video closed early cannot be paid for by a
    // later one.
    rewardedAdGone();
    LoadAndRequestPubraRewardedVideoAd();
    log().info("HandleRewardedAdClosed event received");
}

void AdsManager::HandleRewardedInterstitialClosed(void*, const AdEventArgs&) {
    rewardedAdGone();
}

void AdsManager::rewardedAdGone() {
    // Whatever the ad gave (or did not, closed early), nothing of its request is left behind.
    RewardFlags::clear();
}

void AdsManager::HandleUserEarnedReward(void*, const AdEventArgs&) {
    log().info("HandleRewardedAdRewarded event received. Give Reward To User");
    grantReward();
}

void AdsManager::grantReward() {
    // Pays once per shown ad. A cash request sets showrewarded, the show sets showad to false, and
    // the first reward event pays and sets it to true; a second event for that ad stops here. If
    // both flags were set, cash would win.
    if (showad) return;
    if (RewardFlags::showrewarded) {
        Progression::earnCash(store(), Progression::kRewardedVideoCash, &log());
        RewardFlags::showrewarded = false;
    } else if (RewardFlags::skipedd) {
        // The parking level manager of the running scene.
        const TypeInfo* type = TypeRegistry::instance().find(parkingManagerType);
        // The manager is found by its registered name, so this code needs no header of the parking
        // game. An unregistered type, a scene without that component and a component without the
        // op all end as a null `skip`, and one throw covers the three.
        Component* manager = type ? engine().findComponent(parkingManagerType) : nullptr;
        const OpInfo* skip = manager ? TypeRegistry::instance().op(manager->typeInfo(), "Skiped") : nullptr;
        if (!skip) throw MissingReference(parkingManagerType + ".instance");
        skip->call(*manager, OpArg::none());
        RewardFlags::skipedd = false;
    }
    // Closes the guard even when neither flag was set: the ad's single reward is used up.
    showad = true;
    RewardFlags::clear();  // the newest request was answered: an older one does not linger
}

// ---- callers' wrapper -------------------------------------------------------------------------

void withAds(Component& caller, const char* operation, const std::function<void(AdsManager&)>& fn) {
    // Instance is dereferenced inside the guarded call, so a missing manager is met there, under
    // the name of the caller's operation, and `fn` does not run.
    caller.guarded(operation, [&] { fn(*AdsManager::Instance); });
}

void requestInterstitial(Component& caller, InterstitialAdnetwork network) {
    // Interstitials pay nothing, so RewardFlags is left alone.
    withAds(caller, "ShowInterstitialAd", [network](AdsManager& ads) { ads.ShowInterstitialAd(network); });
}

void requestRewardedVideo(Component& caller, RewardedAdnetwork network) {
    // Records that a manager was reached, not that an ad was shown. When the manager shows
    // nothing, ShowRewardedVideoAd() clears the flags itself.
    bool asked = false;
    withAds(caller, "ShowRewardedVideoAd", [&](AdsManager& ads) {
        asked = true;
        ads.ShowRewardedVideoAd(network);
    });
    if (!asked) RewardFlags::clear();  // no ad manager: nothing will answer the request
}

void requestReward(Component& caller, RewardRequest what, RewardedAdnetwork network) {
    // Both flags are written each time, so the newest request replaces an older one: Skip gives
    // showrewarded false and skipedd true. They must be set before the request, which clears them
    // again if no ad can be shown.
    RewardFlags::showrewarded = what == RewardRequest::Cash;
    RewardFlags::skipedd = what == RewardRequest::Skip;
    requestRewardedVideo(caller, network);
}

}  // namespace pv
