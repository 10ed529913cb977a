/*
 * Gathers the component's fields into one settings object on load and passes it to the engine's
 * AdNetworks, which lays the command-line overrides on top and reseeds its random generator.
 */
#include "packages/ads/AdNetworkSimulator.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "packages/ads/AdNetworks.h"

namespace pv {

PV_COMPONENT(AdNetworkSimulator) {
    t.field("loadLatency", &AdNetworkSimulator::loadLatency)
        .field("fillRate", &AdNetworkSimulator::fillRate)
        .field("noFillMessage", &AdNetworkSimulator::noFillMessage)
        .field("interstitialSeconds", &AdNetworkSimulator::interstitialSeconds)
        .field("closableAfter", &AdNetworkSimulator::closableAfter)
        .field("rewardedSeconds", &AdNetworkSimulator::rewardedSeconds)
        .field("autoClose", &AdNetworkSimulator::autoClose)
        .field("seed", &AdNetworkSimulator::seed);
}

void AdNetworkSimulator::onLoad() {
    AdNetworks* n = AdNetworks::of(engine());
    if (!n) return;
    AdSimulationSettings s;
    // A negative latency becomes 0 and a fill rate of 1.5 becomes 1; the durations go through as
    // entered.
    s.loadLatency = std::max(0.0f, loadLatency);
    s.fillRate = std::clamp(fillRate, 0.0f, 1.0f);
    s.noFillMessage = noFillMessage;
    s.interstitialSeconds = interstitialSeconds;
    s.closableAfter = closableAfter;
    s.rewardedSeconds = rewardedSeconds;
    s.autoClose = autoClose;
    // The conversion wraps, so -1 becomes 4294967295.
    s.seed = uint32_t(seed);
    n->applySettings(s);
}

}  // namespace pv
