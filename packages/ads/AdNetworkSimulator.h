#pragma once
// Scene data for the simulated ad networks: placed next to the ad manager, it hands its values to
// the engine's AdNetworks when loaded (command-line ad options still win).
#include <string>

#include "engine/core/Component.h"

namespace pv {

class AdNetworkSimulator : public Component {
public:
    float loadLatency = 1.0f;
    float fillRate = 1.0f;
    std::string noFillMessage = "No fill";
    float interstitialSeconds = 5.0f;
    float closableAfter = 2.0f;
    float rewardedSeconds = 5.0f;
    bool autoClose = true;
    int seed = 20241;

    void onLoad() override;
};

}  // namespace pv
