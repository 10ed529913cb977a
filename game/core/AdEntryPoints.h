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
// A flag stands for the reward of the rewarded ad on screen: the newest request replaces any
// other, a request that shows nothing leaves neither set, and both are cleared once that ad has
// gone (paid, closed early or skipped).
struct RewardFlags {
    static inline bool showrewarded = false;  // the earned reward pays 100 cash
    static inline bool skipedd = false;       // the earned reward skips the parking level
    static void clear() { showrewarded = skipedd = false; }
};

// What an earned reward is asked to give.
enum class RewardRequest { Cash, Skip };

// Calls fn with the ad manager when there is one. A missing manager, or a failure inside it, ends
// only this call (one debug line, under the caller's name) and the caller's own steps go on.
class AdsManager;
void withAds(Component& caller, const char* operation, const std::function<void(AdsManager&)>& fn);
void requestInterstitial(Component& caller, InterstitialAdnetwork network);
void requestRewardedVideo(Component& caller, RewardedAdnetwork network);
// Asks for a rewarded ad whose earned reward gives `what`: its flag is set and the other one
// cleared, then the ad is requested. When no ad shows (none ready, no ad manager) no flag is left.
void requestReward(Component& caller, RewardRequest what, RewardedAdnetwork network);

}  // namespace pv
