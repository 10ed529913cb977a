#pragma once
// What every caller of the ad manager relies on: the two network choices, the reward request
// flags, and a wrapped call that ignores a missing ad manager or a failure inside it.
#include <functional>

#include "engine/core/FieldCodec.h"

namespace pv {

class Component;

enum class InterstitialAdnetwork : int { PubraInterstitial = 0, VidraVideo = 1, VidraVideoOrPubraInterstitial = 2 };
PV_ENUM_NAMES(InterstitialAdnetwork, {"PubraInterstitial", 0}, {"VidraVideo", 1},
              {"VidraVideoOrPubraInterstitial", 2})

enum class RewardedAdnetwork : int {
    PubraRewardedVideo = 0,
    PubraRewardedInterstitial = 1,
    VidraRewardedVideo = 2,
    VidraRewardedVideoOrPubraRewardedVideoOrRewardedInterstitial = 3,
};
PV_ENUM_NAMES(RewardedAdnetwork, {"PubraRewardedVideo", 0}, {"PubraRewardedInterstitial", 1},
              {"VidraRewardedVideo", 2}, {"VidraRewardedVideoOrPubraRewardedVideoOrRewardedInterstitial", 3})

// The two reward request flags. They belong to the menu controller (`gui.showrewarded`) and the
// parking level manager (`Gamemanager.skipedd`), which publish them as their statics by
// reference:  static inline bool& showrewarded = RewardFlags::showrewarded;
// They keep their values for the whole run; the earned-reward handler clears the one it acts on.
struct RewardFlags {
    static inline bool showrewarded = false;  // the earned reward pays 100 cash
    static inline bool skipedd = false;       // the earned reward skips the parking level
};

// Calls fn with the ad manager when there is one. A missing manager, or a failure inside it, ends
// only this call (one debug line, under the caller's name) and the caller's own steps go on.
class AdsManager;
void withAds(Component& caller, const char* operation, const std::function<void(AdsManager&)>& fn);
void requestInterstitial(Component& caller, InterstitialAdnetwork network);
void requestRewardedVideo(Component& caller, RewardedAdnetwork network);

}  // namespace pv
