/*
 * Simulates Pubra ads from load request to close. A load goes through the runtime's completeLoad,
 * whose callback learns whether it filled and then either marks the ad object loaded and raises
 * its loaded event, or raises the failure. Interstitials and the rewarded video are shown by
 * handing a card to the runtime's screen, and a successful show uses up the loaded state, so
 * another load must fill before the next one. The ad objects' callbacks capture a shared pointer
 * to their object, which keeps it alive until they have run.
 */
#include "packages/ads/PubraSdk.h"

#include <algorithm>

#include "packages/ads/AdNetworks.h"

namespace pv {

namespace {
const char* kEmptyUnit = "Ad unit ID is empty";

// A full-screen card for a Pubra ad; `closed` runs on the worker once it has gone.
FullScreenAd pubraCard(AdRuntime& rt, const char* title, bool rewarded, std::function<void(bool)> closed) {
    FullScreenAd ad;
    ad.network = "Pubra";
    ad.title = title;
    ad.rewarded = rewarded;
    ad.duration = rewarded ? rt.settings.rewardedSeconds : rt.settings.interstitialSeconds;
    ad.closableAfter = rewarded ? 0.0 : rt.settings.closableAfter;
    ad.autoClose = rt.settings.autoClose;
    AdTimeline* tl = &rt.timeline;
    // The result is posted to the timeline, so `closed` does not run inside whatever calls
    // `finished`. The timeline is held by pointer and must outlive the card.
    ad.finished = [tl, closed = std::move(closed)](bool completed) { tl->after(0, [closed, completed] { closed(completed); }); };
    return ad;
}
// One load of an ad object: after the latency it is loaded and raises its loaded event, or raises
// its failed event with the reason. `format` counts the request (see PubraSdk::loadRequests).
template <class Ad>
void loadAdObject(AdRuntime& rt, int format, std::shared_ptr<Ad> self, bool unitEmpty, std::atomic<bool>& loaded,
                  const std::function<bool()>& stillWanted = {}) {
    // Counted before the outcome is known, so loads that fail or are no longer wanted count too.
    AdNetworks::of(rt.engine)->pubra().countLoad(format);
    // `loaded` is a member of the object `self` points to, so capturing `self` is what keeps that
    // reference valid through the latency. The no-fill text is copied when the request is made.
    rt.completeLoad([self, unitEmpty, &loaded, stillWanted, msg = rt.settings.noFillMessage](bool filled) {
        // Asked when the load completes, not when it starts: a banner destroyed during the latency
        // is neither marked loaded nor raises an event.
        if (stillWanted && !stillWanted()) return;
        if (filled && !unitEmpty) {
            loaded = true;
            self->OnAdLoaded.raise(self.get(), {});
        } else {
            // An empty unit fails even when the draw was a fill, and its own message wins over the
            // no-fill text. `loaded` is left alone, so an ad loaded earlier can still be shown.
            self->OnAdFailedToLoad.raise(self.get(), {unitEmpty ? kEmptyUnit : msg, {}});
        }
    });
}

}  // namespace

// ---- sizes ------------------------------------------------------------------------------------

AdSize AdSize::smartBanner() {
    AdSize s;
    s.kind = Kind::Smart;
    s.width = FullWidth;
    return s;
}

// `height` keeps its default here, because pixels() works out the height of this kind itself.
AdSize AdSize::anchoredAdaptive(ScreenOrientation orientation, int width) {
    AdSize s;
    s.kind = Kind::AnchoredAdaptive;
    s.width = width;
    s.orientation = orientation;
    return s;
}

// In a 1280x720 window a unit is 2 pixels, so the window is 640 by 360 units. The default 320x50
// banner becomes 640x100 pixels, a smart one 1280x64 (32 units high), and an adaptive one is 108
// pixels high (15% of 360 is 54 units, within 50 to 90). Widths beyond the window are cut to it.
// windowHeight must not be zero, since the width is divided by the unit.
void AdSize::pixels(int windowWidth, int windowHeight, float& w, float& h) const {
    float unit = float(windowHeight) / 360.0f;
    float unitsWide = float(windowWidth) / unit;
    float unitsHigh = float(windowHeight) / unit;
    float wu = width == FullWidth ? unitsWide : float(width);
    float hu = float(height);
    if (kind == Kind::Smart) hu = unitsHigh <= 400 ? 32.0f : (unitsHigh <= 720 ? 50.0f : 90.0f);
    if (kind == Kind::AnchoredAdaptive) hu = std::clamp(unitsHigh * 0.15f, 50.0f, 90.0f);
    w = std::min(wu, unitsWide) * unit;
    h = hu * unit;
}

// ---- events -----------------------------------------------------------------------------------

void AdEvent::add(Handler h) {
    std::lock_guard lock(m_);
    handlers_.push_back(std::move(h));
}

size_t AdEvent::handlerCount() const {
    std::lock_guard lock(m_);
    return handlers_.size();
}

void AdEvent::raise(void* sender, const AdEventArgs& args) const {
    // Handlers run on a copy, with the lock released, so one may call add() on this same event
    // without deadlocking. A handler added during a raise is first called by the next raise.
    std::vector<Handler> copy;
    {
        std::lock_guard lock(m_);
        copy = handlers_;
    }
    for (auto& h : copy)
        if (h) h(sender, args);
}

// ---- banner -----------------------------------------------------------------------------------

PubraBanner::PubraBanner(AdRuntime& rt, std::string unitId, AdSize size, AdPosition position)
    : rt_(rt), unitId_(std::move(unitId)), size_(size), position_(position) {}

void PubraBanner::loadAd(const AdRequest&) {
    // shared_from_this() needs the banner to be owned by a shared_ptr already, as createBanner()
    // arranges.
    auto self = shared_from_this();
    loadAdObject(rt_, 0, self, unitId_.empty(), loaded_, [self] { return !self->isDestroyed(); });
}

// ---- interstitial -----------------------------------------------------------------------------

void PubraInterstitial::loadAd(const AdRequest&) {
    loadAdObject(rt_, 1, shared_from_this(), unitId_.empty(), loaded_);
}

void PubraInterstitial::show() {
    if (!loaded_) return;
    auto self = shared_from_this();
    FullScreenAd card = pubraCard(rt_, "Test interstitial", false,
                                  [self](bool) { self->OnAdClosed.raise(self.get(), {}); });
    if (!rt_.screen.present(std::move(card))) return;  // another ad is up: this one stays loaded
    // Cleared only after the screen took the card; clearing it earlier would lose the ad when
    // present() refuses.
    loaded_ = false;
    rt_.timeline.after(0, [self] { self->OnAdOpening.raise(self.get(), {}); });
}

// ---- rewarded video ---------------------------------------------------------------------------

void PubraRewardedVideo::loadAd(const AdRequest&, const std::string& unitId) {
    loadAdObject(rt_, 2, shared_from_this(), unitId.empty(), loaded_);
}

void PubraRewardedVideo::show() {
    if (!loaded_) return;
    auto self = shared_from_this();
    FullScreenAd card = pubraCard(rt_, "Test rewarded video", true, [self](bool completed) {
        // The reward is raised before the close, in the same callback, so a close handler can
        // already rely on it. An ad that was not completed raises only the close. Reward{} is the
        // default of 1 "coins".
        if (completed) self->OnAdRewarded.raise(self.get(), {"", Reward{}});
        self->OnAdClosed.raise(self.get(), {});
    });
    if (!rt_.screen.present(std::move(card))) return;
    loaded_ = false;
    rt_.timeline.after(0, [self] { self->OnAdOpening.raise(self.get(), {}); });
}

// ---- rewarded interstitial --------------------------------------------------------------------

void PubraRewardedInterstitial::show(EarnedReward onEarned) {
    if (used_) return;
    auto self = shared_from_this();
    FullScreenAd card = pubraCard(rt_, "Test rewarded interstitial", true, [self, onEarned](bool completed) {
        if (completed && onEarned) onEarned(Reward{});
        self->OnAdClosed.raise(self.get(), {});
    });
    if (!rt_.screen.present(std::move(card))) return;
    // Set only once the card is accepted, so a show refused by the screen can be tried again with
    // the same ad.
    used_ = true;
}

// ---- SDK --------------------------------------------------------------------------------------

void PubraSdk::initialize(const std::string& appId) {
    appId_ = appId;
    ++initializeCount_;
}

std::shared_ptr<PubraBanner> PubraSdk::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    auto b = std::make_shared<PubraBanner>(rt_, unitId, size, position);
    // Entries for freed or destroyed banners are dropped here, so the list does not grow with each
    // banner replaced. erase_if keeps the order of the rest, which banners() relies on for oldest
    // first.
    std::erase_if(banners_, [](const std::weak_ptr<PubraBanner>& w) {
        auto p = w.lock();
        return !p || p->isDestroyed();
    });
    banners_.push_back(b);
    return b;
}

std::shared_ptr<PubraInterstitial> PubraSdk::createInterstitial(const std::string& unitId) {
    return std::make_shared<PubraInterstitial>(rt_, unitId);
}

std::shared_ptr<PubraRewardedVideo> PubraSdk::rewardedVideo() {
    // Made on first use and then kept, so callers share one loaded state and one set of handlers.
    if (!rewarded_) rewarded_ = std::make_shared<PubraRewardedVideo>(rt_);
    return rewarded_;
}

void PubraSdk::loadRewardedInterstitial(const std::string& unitId, const AdRequest&,
                                        RewardedInterstitialLoaded onLoaded) {
    // Counted even when no callback was given. The ad object is created only on a fill, so a
    // failure passes a null ad with the reason, and a success passes an empty error.
    countLoad(3);
    AdRuntime* rt = &rt_;
    rt_.completeLoad([rt, unitId, onLoaded, msg = rt_.settings.noFillMessage](bool filled) {
        if (!onLoaded) return;
        if (filled && !unitId.empty()) onLoaded(std::make_shared<PubraRewardedInterstitial>(*rt, unitId), "");
        else onLoaded(nullptr, unitId.empty() ? kEmptyUnit : msg);
    });
}

std::vector<std::shared_ptr<PubraBanner>> PubraSdk::banners() const {
    std::vector<std::shared_ptr<PubraBanner>> out;
    // The list holds weak pointers and is pruned only in createBanner(), so freed and destroyed
    // banners have to be filtered out here as well.
    for (const auto& w : banners_)
        if (auto p = w.lock(); p && !p->isDestroyed()) out.push_back(p);
    return out;
}

}  // namespace pv
