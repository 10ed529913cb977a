/*
 * Simulates Vidra placements, with one ready flag and one load counter per known name.
 * initialize() must come first with a non-empty identifier; load() may then set the flag, and a
 * show that the screen accepts clears it. Results are posted to the runtime's timeline, not
 * returned by show().
 */
#include "packages/ads/VidraSdk.h"

#include "packages/ads/AdNetworks.h"

namespace pv {

int VidraSdk::slot(const std::string& placement) {
    if (placement == kVideo) return 0;
    if (placement == kRewardedVideo) return 1;
    return -1;
}

void VidraSdk::initialize(const std::string& gameId) {
    ++initializeCount_;
    // A later call with an empty identifier is counted but does not undo an earlier
    // initialisation.
    if (!gameId.empty()) initialized_ = true;
}

bool VidraSdk::isReady(const std::string& placement) const {
    int s = slot(placement);
    // The slot is tested before it indexes the array, since an unknown name gives -1.
    return initialized_ && s >= 0 && ready_[s];
}

int VidraSdk::loadRequests(const std::string& placement) const {
    int s = slot(placement);
    return s >= 0 ? loads_[s].load() : 0;
}

void VidraSdk::load(const std::string& placement) {
    int s = slot(placement);
    if (!initialized_ || s < 0) return;
    ++loads_[s];
    rt_.completeLoad([this, s](bool filled) {
        // No fill leaves the flag as it was, so a placement that was already ready stays ready.
        if (filled) ready_[s] = true;
    });
}

void VidraSdk::show(const std::string& placement) { show(placement, nullptr); }

void VidraSdk::show(const std::string& placement, std::function<void(ShowResult)> onResult) {
    int s = slot(placement);
    AdTimeline* tl = &rt_.timeline;
    // Captures by value, because the card calls it after show() has returned.
    auto report = [tl, onResult](ShowResult r) {
        if (onResult) tl->after(0, [onResult, r] { onResult(r); });
    };
    // Also turns away unknown names, so `s` is 0 or 1 from here on.
    if (!isReady(placement)) {
        report(ShowResult::Failed);
        return;
    }
    FullScreenAd ad;
    ad.network = "Vidra";
    bool rewarded = s == 1;
    ad.title = rewarded ? "Test rewarded video" : "Test video";
    ad.rewarded = rewarded;
    ad.duration = rewarded ? rt_.settings.rewardedSeconds : rt_.settings.interstitialSeconds;
    ad.closableAfter = rewarded ? 0.0 : rt_.settings.closableAfter;
    ad.autoClose = rt_.settings.autoClose;
    ad.finished = [report](bool completed) { report(completed ? ShowResult::Finished : ShowResult::Skipped); };
    if (!rt_.screen.present(std::move(ad))) {
        report(ShowResult::Failed);
        return;
    }
    // Reached only when the card was accepted; a refused show reports Failed and keeps the
    // placement ready.
    ready_[s] = false;
}

}  // namespace pv
