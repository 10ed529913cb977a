// The boot scene from the real content folder: the ad manager is created there and survives, and
// the splash asks for "MainMenu"; the same end to end through the binary's headless script runner.
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "game/ads/AdsManager.h"
#include "game/core/Scenes.h"
#include "tests/support/RunBinary.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;

namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

bool menuListed() { return SceneLoader(kContent).entry(Scenes::MainMenu) != nullptr; }

TEST(BootScene, CreatesTheAdManagerAndOpensTheMenu) {
    test::HeadlessApp app;
    installContent(app.engine(), kContent);
    ASSERT_EQ(app.engine().scenes().nameOf(0), Scenes::Boot) << "the game starts at Boot";
    app.engine().scenes().loadScene(0);
    app.run(1.0);
    ASSERT_TRUE(AdsManager::Instance);
    AdsManager* ads = AdsManager::Instance.get();
    EXPECT_TRUE(ads->gameObject().persistent());
    EXPECT_TRUE(ads->isAdsInitialized);
    app.run(3.5);
    if (menuListed()) {
        EXPECT_EQ(app.engine().scenes().activeSceneName(), Scenes::MainMenu);
        EXPECT_EQ(AdsManager::Instance.get(), ads) << "the ad manager survives the load";
    } else {
        // Until the menu's scene file exists its load is refused, by name.
        EXPECT_TRUE(app.log().contains("'MainMenu'"));
    }
}

TEST(BootScene, HeadlessScriptFromAFreshStoreReachesTheMenu) {
    auto r = test::runHeadlessScript(
        std::string("seconds 2.5\n"
                    "expect log HandleOnInterstitialAdLoaded event received... Interstitial Ad Loaded...\n"
                    "expect field AdsManager.isAdsInitialized true\n"
                    "seconds 2.5\n") +
        (menuListed() ? "expect scene MainMenu\n"
                        "expect int LevelCompleted 1\n"
                        "expect int LevelCompletedparking 1\n"
                      : "expect log 'MainMenu'\n"));
    EXPECT_TRUE(r.passed()) << r.output;
}

}  // namespace
