#pragma once
// A headless engine with one ad manager in a scene built in code, and quick simulated networks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ads/AdsManager.h"
#include "packages/ads/AdNetworks.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AdSimulationSettings s;
        s.loadLatency = 0.5;
        s.interstitialSeconds = 2;
        s.closableAfter = 1;
        s.rewardedSeconds = 3;
        net().applySettings(s);
    }

    AdNetworks& net() { return *AdNetworks::of(app.engine()); }
    PreferenceStore& store() { return app.engine().store(); }
    void setOnline(bool on) {
        app.engine().application().internetReachability =
            on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    }

    // Loads a scene holding an ad manager with every identifier set, then `configure`d.
    AdsManager* loadManager(std::function<void(AdsManager&)> configure = {}, const std::string& scene = "Ads") {
        app.loadBuilt(scene, [configure](Scene& s) {
            auto* m = s.createObject("AdsManager")->addComponent<AdsManager>();
            m->pubraAppId = "app-1";
            m->pubraBannerId = "banner-1";
            m->pubraInterstitialId = "inter-1";
            m->pubraRewardedVideoId = "rv-1";
            m->pubraRewardedInterstitialId = "ri-1";
            if (configure) configure(*m);
        });
        return AdsManager::Instance.get();
    }

    // Runs until the background loaders have filled what they load (first tick 1 s, latency 0.5 s).
    void waitForLoads() { app.run(2.0); }

    const FullScreenAd* shown() { return net().screen().current(); }
    std::string shownNetwork() { return shown() ? shown()->network : std::string("none"); }
    // Watches the full-screen ad to its end (and a frame for its events).
    void watchToEnd() {
        for (int i = 0; i < 600 && net().screen().showing(); ++i) app.step();
        app.step(2);
    }

    HeadlessApp app;
};

}  // namespace pv::test
