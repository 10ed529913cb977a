/*
 * Runs an ad manager against simulated ad networks in a headless app and checks what it loads,
 * shows, logs and pays. Most tests follow one path: loadManager() builds the manager with changed
 * settings, waitForLoads() lets its delayed loaders fill the ads, a Show call puts one on the
 * simulated screen, and watchToEnd() plays it to its close. Rewards hang on static request flags
 * that are set before the Show call and cleared when the video is answered. Timing matters
 * throughout: loaders first tick one second after initialisation and then at a fixed period, so
 * run lengths are chosen to fall just before or after a tick.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "engine/core/TypeRegistry.h"
#include "game/core/Keys.h"
#include "tests/game/ads/AdsTestFixture.h"

using namespace pv;
using pv::test::AdsFixture;

namespace {

// ---- singleton --------------------------------------------------------------------------------

TEST_F(AdsFixture, SecondManagerRemovesItselfAndTheFirstKeepsItsAds) {
    // The first manager gets loaded ads and a banner before the second appears, so that any loss
    // or replacement of them shows up in the comparisons below.
    AdsManager* first = loadManager();
    ASSERT_NE(first, nullptr);
    waitForLoads();
    auto interstitial = first->interstitialAd;
    ASSERT_TRUE(interstitial && interstitial->isLoaded());
    first->InitialzePubraBannerAd();
    auto banner = first->bannerAd;

    // A Ref turns false once its target is destroyed, so it can be tested after the second manager
    // has removed itself; a raw pointer could not.
    Ref<AdsManager> secondRef;
    app.loadBuilt("Other2", [&secondRef](Scene& s) {
        auto* second = s.createObject("AdsManager")->addComponent<AdsManager>();
        second->pubraInterstitialId = "another";
        secondRef = second;
    });
    EXPECT_FALSE(secondRef) << "the later copy removed its own object in its first frame";
    EXPECT_EQ(AdsManager::Instance.get(), first);
    EXPECT_EQ(first->interstitialAd, interstitial);
    EXPECT_EQ(first->bannerAd, banner);
    // The second copy's removal leaves the first one's loaders running.
    EXPECT_TRUE(first->isCallPending("LoadAndRequestInterstitial"));
    // The first manager's object has to outlast the load of another scene, which is what makes a
    // second copy possible.
    EXPECT_TRUE(first->gameObject().persistent());
}

// ---- connectivity -----------------------------------------------------------------------------

TEST_F(AdsFixture, StartingOfflineLoadsNothingUntilTheFirstReachableFrame) {
    // Set before the manager exists, so its very first frame already finds no connection.
    setOnline(false);
    AdsManager* ads = loadManager();
    app.run(3.0);
    EXPECT_FALSE(ads->isAdsInitialized);
    EXPECT_EQ(net().pubra().initializeCount(), 0);
    // Without a name this asks about any pending call, so not one loader has been scheduled.
    EXPECT_FALSE(ads->isCallPending());

    setOnline(true);
    app.step();
    EXPECT_TRUE(ads->isAdsInitialized);
    EXPECT_EQ(net().pubra().initializeCount(), 1);
    EXPECT_EQ(net().pubra().appId(), "app-1");
    // 0.9 s stops just short of the first tick; the further 0.2 s reach 1.1 s and pass it once.
    app.run(0.9);
    EXPECT_EQ(net().pubra().loadRequests(1), 0) << "first load 1 s after initialisation";
    app.run(0.2);
    EXPECT_EQ(net().pubra().loadRequests(1), 1);
    EXPECT_EQ(net().pubra().loadRequests(2), 1);
}

TEST_F(AdsFixture, GoingOfflineCancelsEveryLoaderAndComingBackSetsUpAgain) {
    // These two settings add the rewarded interstitial and Vidra loaders, so all four are running
    // when the connection drops.
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.useRewardedInterstitialAd = true;
        m.VidraAdId = "game-1";
    });
    waitForLoads();
    // Kept to compare identity later: setting up again must not replace ads that may already be
    // loaded.
    auto interstitial = ads->interstitialAd;
    auto rewarded = ads->rewardBasedVideoAd;
    for (const char* op : {"LoadAndRequestInterstitial", "LoadAndRequestPubraRewardedVideoAd",
                           "LoadPubraRewardedInterstitialAd", "LoadVidraAd"})
        EXPECT_TRUE(ads->isCallPending(op)) << op;

    setOnline(false);
    app.step();
    EXPECT_FALSE(ads->isCallPending()) << "every loader stops on the first offline frame";
    EXPECT_FALSE(ads->isAdsInitialized);

    setOnline(true);
    app.step();
    EXPECT_EQ(net().pubra().initializeCount(), 2) << "the SDK is initialised again";
    EXPECT_EQ(ads->interstitialAd, interstitial) << "ad objects are reused";
    EXPECT_EQ(ads->rewardBasedVideoAd, rewarded);
    // A handler added again on every set-up would handle one event several times, and a reward
    // would be paid more than once.
    EXPECT_EQ(interstitial->OnAdLoaded.handlerCount(), 1u) << "handlers are registered once per ad object";
    EXPECT_EQ(rewarded->OnAdRewarded.handlerCount(), 1u);
    EXPECT_TRUE(ads->isCallPending("LoadVidraAd"));

    // The interstitial was loaded before going offline; use it so that the next tick must load.
    ads->ShowInterstitialAd(InterstitialAdnetwork::PubraInterstitial);
    watchToEnd();
    int before = net().pubra().loadRequests(1);  // the close handler asked for the next one at once
    app.run(0.9);
    EXPECT_EQ(net().pubra().loadRequests(1), before);
}

// Going offline stops the loaders but does not discard an ad that has already arrived, so it can
// still be shown.
TEST_F(AdsFixture, OfflineShowRequestsStillShowWhatIsLoaded) {
    AdsManager* ads = loadManager();
    waitForLoads();
    setOnline(false);
    // The manager notices the lost connection in its frame update, so one frame passes before the
    // show request.
    app.step();
    ads->ShowInterstitialAd(InterstitialAdnetwork::PubraInterstitial);
    EXPECT_EQ(shownNetwork(), "Pubra");
}

// ---- interstitial choices ---------------------------------------------------------------------

struct InterstitialCase {
    const char* name;
    bool vidra;      // the Vidra "video" placement gets ready
    bool pubra;      // a Pubra interstitial gets loaded
    int network;     // InterstitialAdnetwork value
    const char* shows;
    // True when a ready Pubra ad was not used; false when it was shown or when none was loaded.
    bool pubraLeftLoaded;
    // GoogleTest prints a parameter through this, so a failure names the case rather than dumping
    // its bytes.
    friend void PrintTo(const InterstitialCase& c, std::ostream* os) { *os << c.name; }
};

class InterstitialChoice : public AdsFixture, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialChoice, ShowsFromTheChosenNetwork) {
    const InterstitialCase& c = GetParam();
    // The row is captured by value, so the setup function does not depend on a reference into the
    // test body.
    AdsManager* ads = loadManager([c](AdsManager& m) {
        m.VidraAdId = c.vidra ? "game-1" : "";
        m.pubraInterstitialId = c.pubra ? "inter-1" : "";
    });
    waitForLoads();
    ads->ShowInterstitialAd(c.network);  // returns at once
    EXPECT_EQ(shownNetwork(), c.shows);
    // The null check comes first because a case without a Pubra interstitial may have no ad object
    // at all.
    EXPECT_EQ(ads->interstitialAd && ads->interstitialAd->isLoaded(), c.pubraLeftLoaded);
}

// The last argument names each test after its row. GoogleTest needs these names unique and made of
// letters and digits. The row with network 7 has both ads ready and still shows none, so an
// unknown choice does not fall back to another network.
INSTANTIATE_TEST_SUITE_P(
    Ads, InterstitialChoice,
    ::testing::Values(InterstitialCase{"PubraLoaded", false, true, 0, "Pubra", false},
                      InterstitialCase{"PubraNothingReady", false, false, 0, "none", false},
                      InterstitialCase{"VidraReady", true, false, 1, "Vidra", false},
                      InterstitialCase{"VidraNeverFallsBack", false, true, 1, "none", true},
                      InterstitialCase{"EitherPrefersVidra", true, true, 2, "Vidra", true},
                      InterstitialCase{"EitherFallsBackToPubra", false, true, 2, "Pubra", false},
                      InterstitialCase{"EitherNothingReady", false, false, 2, "none", false},
                      InterstitialCase{"UnknownNetwork", true, true, 7, "none", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, ClosingAnInterstitialRequestsTheNextAtOnce) {
    AdsManager* ads = loadManager();
    waitForLoads();
    // Counted after the first load, so that just the requests caused by showing and closing are
    // measured.
    int before = net().pubra().loadRequests(1);
    ads->ShowInterstitialAd(InterstitialAdnetwork::PubraInterstitial);
    // Showing uses the ad up: it stops being loaded as soon as it is on screen, not when it
    // closes.
    EXPECT_FALSE(ads->interstitialAd->isLoaded());
    app.run(1.05);  // closable after 1 s; the next loader tick is at 4 s
    ASSERT_TRUE(net().screen().close());
    // The close is raised as an event and handled in a later frame, so the game needs to step
    // before the effects are checked.
    app.step(2);
    EXPECT_TRUE(app.log().contains("HandleOnInterstitialAdClosed event received"));
    // Exactly one more, and no loader tick has come round yet, so it was the close handler that
    // asked.
    EXPECT_EQ(net().pubra().loadRequests(1), before + 1);
}

// ---- rewards ----------------------------------------------------------------------------------

TEST_F(AdsFixture, EachWatchedRewardedVideoPays100Once) {
    AdsManager* ads = loadManager();
    waitForLoads();
    for (int video = 1; video <= 2; ++video) {
        // The flag is the player's request for a reward. It is set anew for each video because the
        // payment clears it.
        RewardFlags::showrewarded = true;
        ads->ShowRewardedVideoAd(RewardedAdnetwork::PubraRewardedVideo);
        ASSERT_EQ(shownNetwork(), "Pubra") << "video " << video;
        watchToEnd();
        // Cash adds up to 100 and then 200, so each video pays once and neither overwrites the
        // other.
        EXPECT_EQ(Keys::Cash.get(store()), 100 * video) << "video " << video;
        EXPECT_FALSE(RewardFlags::showrewarded);
        waitForLoads();  // the closed handler asked for the next video
    }
    EXPECT_EQ(app.log().count("HandleRewardedAdRewarded event received. Give Reward To User"), 2u);
}

TEST_F(AdsFixture, RewardWithNoRequestPaysNothing) {
    AdsManager* ads = loadManager();
    waitForLoads();
    ads->ShowRewardedVideoAd(RewardedAdnetwork::PubraRewardedVideo);
    watchToEnd();
    EXPECT_EQ(Keys::Cash.get(store()), 0);
    // A missing key also reads as 0, so this shows that nothing was written, not even a zero.
    EXPECT_FALSE(store().HasKey("Cash"));
}

// Stands in for the parking level manager: records its skip.
int g_skips = 0;
class FakeParkingManager : public Component {
public:
    void Skiped() { ++g_skips; }
};
PV_COMPONENT(FakeParkingManager) { t.op("Skiped", &FakeParkingManager::Skiped); }

TEST_F(AdsFixture, SkipRequestCallsTheParkingManagersSkip) {
    AdsManager::parkingManagerType = "FakeParkingManager";
    AdsManager* ads = loadManager();
    app.engine().createObject("GameManager")->addComponent<FakeParkingManager>();
    waitForLoads();
    RewardFlags::skipedd = true;
    ads->ShowRewardedVideoAd(RewardedAdnetwork::PubraRewardedVideo);
    watchToEnd();
    EXPECT_EQ(g_skips, 1);
    EXPECT_FALSE(RewardFlags::skipedd);
    // A skip is a reward of its own and does not also pay cash.
    EXPECT_EQ(Keys::Cash.get(store()), 0);
}

// The named type is registered but no object in the scene carries it, so the skip has nothing to
// call.
TEST_F(AdsFixture, SkipRequestWithoutAParkingManagerIsDroppedWithItsVideo) {
    AdsManager::parkingManagerType = "FakeParkingManager";
    AdsManager* ads = loadManager();
    waitForLoads();
    RewardFlags::skipedd = true;
    ads->ShowRewardedVideoAd(RewardedAdnetwork::PubraRewardedVideo);
    watchToEnd();
    // The failed skip ends up in the log under the handler's name, and the test carries on.
    EXPECT_TRUE(app.log().contains("AdsManager.HandleUserEarnedReward"));
    EXPECT_FALSE(RewardFlags::skipedd) << "no later video skips a level the player has left";
}

TEST_F(AdsFixture, RewardedChoicesPayLikeThePubraVideo) {
    // With this choice Vidra is tried first, then the Pubra rewarded video, then the rewarded
    // interstitial.
    const auto either = RewardedAdnetwork::VidraRewardedVideoOrPubraRewardedVideoOrRewardedInterstitial;
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.VidraAdId = "game-1";
        m.useRewardedInterstitialAd = true;
    });
    waitForLoads();
    RewardFlags::showrewarded = true;
    ads->ShowRewardedVideoAd(either);
    EXPECT_EQ(shownNetwork(), "Vidra") << "the first choice";
    watchToEnd();
    // The two spaces belong to the logged text, so the match needs them both.
    EXPECT_TRUE(app.log().contains("Video completed. User rewarded  credits."));
    EXPECT_EQ(Keys::Cash.get(store()), 100);
}

TEST_F(AdsFixture, RewardedChoicesFallBackToThePubraVideoThenTheRewardedInterstitial) {
    const auto either = RewardedAdnetwork::VidraRewardedVideoOrPubraRewardedVideoOrRewardedInterstitial;
    // Each row leaves one more network or format out, so that the next choice in line has to
    // answer.
    struct Case {
        const char* videoId;  // the Pubra rewarded video unit ("" leaves it out)
        const char* shows;
        const char* earnedLog;
    };
    const Case cases[] = {
        {"rv-1", "Test rewarded video", "HandleRewardedAdRewarded event received. Give Reward To User"},
        {"", "Test rewarded interstitial",
         "UserEarnedRewardCallback(Rewarded Interstitial) event received. Give Reward To User"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Each case gets a new app. The swap puts it into the fixture, and the used one is
        // destroyed with `fresh` at the end of the round. SetUp() follows the swap because it has
        // to prepare the new app.
        test::HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        AdsManager* ads = loadManager([&c](AdsManager& m) {
            m.useRewardedInterstitialAd = true;
            m.pubraRewardedVideoId = c.videoId;
        });
        waitForLoads();
        RewardFlags::showrewarded = true;
        ads->ShowRewardedVideoAd(either);  // no Vidra network
        ASSERT_NE(shown(), nullptr);
        // Both formats come from Pubra, so the title is what tells them apart.
        EXPECT_EQ(shown()->title, c.shows);
        watchToEnd();
        EXPECT_TRUE(app.log().contains(c.earnedLog));
        // 100 in both rounds, not 200 in the second, since the store starts again with each new
        // app.
        EXPECT_EQ(Keys::Cash.get(store()), 100);
    }
}

TEST_F(AdsFixture, ReinitialisedManagerDeliversOneRewardOnce) {
    AdsManager* ads = loadManager();
    // Three losses of connection make the manager set itself up three more times. If each added
    // its handlers again, one video would be rewarded four times.
    for (int spell = 0; spell < 3; ++spell) {
        setOnline(false);
        app.step();
        setOnline(true);
        app.step();
    }
    waitForLoads();
    RewardFlags::showrewarded = true;
    // Both requests are open at once, yet a single video answers them: it pays 100 and the skip is
    // dropped rather than kept for later.
    RewardFlags::skipedd = true;
    ads->ShowRewardedVideoAd(RewardedAdnetwork::PubraRewardedVideo);
    watchToEnd();
    EXPECT_EQ(app.log().count("HandleRewardedAdRewarded event received. Give Reward To User"), 1u);
    EXPECT_EQ(Keys::Cash.get(store()), 100);
    EXPECT_FALSE(RewardFlags::skipedd) << "the video answered the newest request; none is left";
}

// ---- loaders ----------------------------------------------------------------------------------

TEST_F(AdsFixture, EmptyRewardedInterstitialIdStopsOnlyItsLoader) {
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.useRewardedInterstitialAd = true;
        m.pubraRewardedInterstitialId = "";
    });
    // The message comes from the loader's first tick, so it is absent at 0.9 s and present at 1.1
    // s.
    app.run(0.9);
    EXPECT_FALSE(app.log().contains("Pubra Rewarded Interstitial ID Cannot Be Empty..."));
    app.run(0.2);
    EXPECT_EQ(app.log().count("Pubra Rewarded Interstitial ID Cannot Be Empty..."), 1u);
    EXPECT_FALSE(ads->isCallPending("LoadPubraRewardedInterstitialAd"));
    EXPECT_TRUE(ads->isCallPending("LoadAndRequestInterstitial"));
    EXPECT_TRUE(ads->isCallPending("LoadAndRequestPubraRewardedVideoAd"));
    // This runs on to 5.1 s, past the next tick at 4 s. A loader that was still repeating would
    // have logged the message again.
    app.run(4);
    EXPECT_EQ(app.log().count("Pubra Rewarded Interstitial ID Cannot Be Empty..."), 1u);
}

TEST_F(AdsFixture, LoaderPeriodOfZeroStillTicksOncePerSecond) {
    AdSimulationSettings s = net().settings();
    s.fillRate = 0;  // nothing ever loads, so every tick sends a request
    // The settings are changed in a local copy and take effect when applied, which happens before
    // the manager loads so that its first request already sees them.
    net().applySettings(s);
    // A period of 0 is raised to one second, so 3.5 s hold three ticks.
    loadManager([](AdsManager& m) { m.timeToLoadAds = 0; });
    app.run(3.5);
    EXPECT_EQ(net().pubra().loadRequests(1), 3) << "ticks at 1, 2 and 3 s, not many times a frame";
}

TEST_F(AdsFixture, EmptyIdentifiersLeaveOnlyTheirFormatOut) {
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.pubraInterstitialId = "";
        m.pubraRewardedVideoId = "";
        m.pubraBannerId = "";
        m.pubraAppId = "";
        m.VidraAdId = "game-1";
    });
    // These two messages come during set-up, unlike the rewarded interstitial's, which waits for
    // its loader's first tick.
    EXPECT_TRUE(app.log().contains("Pubra Interstitial ID Cannot Be Empty..."));
    EXPECT_TRUE(app.log().contains("Pubra Rewarded Video ID Cannot Be Empty..."));
    EXPECT_EQ(net().pubra().initializeCount(), 0);
    // The banner has no loader; its message appears when a banner is asked for, and no banner
    // object is made.
    ads->InitialzePubraBannerAd();
    EXPECT_TRUE(app.log().contains("Pubra Banner ID Cannot Be Empty..."));
    EXPECT_FALSE(ads->bannerAd);
    waitForLoads();
    // Vidra has its own identifier, so it loads and shows although Pubra was never initialised.
    EXPECT_TRUE(net().vidra().isReady("video"));
    ads->ShowInterstitialAd(InterstitialAdnetwork::VidraVideo);
    EXPECT_EQ(shownNetwork(), "Vidra");
}

TEST_F(AdsFixture, FailedLoadsAreLoggedAndRetriedOnTheNextTick) {
    AdSimulationSettings s = net().settings();
    s.fillRate = 0;
    s.noFillMessage = "No fill";
    net().applySettings(s);
    AdsManager* ads = loadManager();
    // The first tick is at 1 s, and the rest of the time lets the simulated failure come back and
    // be handled.
    app.run(1.6);
    EXPECT_TRUE(app.log().contains("HandleOnInterstitialAdFailedToLoad event received with message: No fill"));
    EXPECT_TRUE(app.log().contains("HandleRewardedAdFailedToLoad event received with message: No fill"));
    int first = net().pubra().loadRequests(1);
    // This runs from 1.6 s to 4.6 s. The tick at 4 s falls inside and the next, at 7 s, does not,
    // so exactly one retry is expected.
    app.run(3.0);
    EXPECT_EQ(net().pubra().loadRequests(1), first + 1);
    EXPECT_FALSE(ads->interstitialAd->isLoaded());
}

// ---- banner -----------------------------------------------------------------------------------

TEST_F(AdsFixture, BannerSizesAndReplacement) {
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.selectedBannerType = BannerType::NormalBanner;
        m.selectedBannerPosition = AdPosition::Top;
    });
    ads->InitialzePubraBannerAd();
    // Holding the first banner here lets the test look at it after the manager has moved on to
    // another.
    auto first = ads->bannerAd;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size().width, 420);
    EXPECT_EQ(first->size().height, 50);
    EXPECT_EQ(first->position(), AdPosition::Top);
    // The banner is requested at once but appears only when its load has finished.
    app.run(1.0);
    EXPECT_TRUE(app.log().contains("HandleOnBannerAdLoaded event received... Banner Is Loaded..."));
    EXPECT_TRUE(first->onScreen());

    ads->selectedBannerType = BannerType::SmartBanner;
    ads->InitialzePubraBannerAd();
    EXPECT_TRUE(first->isDestroyed()) << "the old banner goes before the new one is made";
    EXPECT_EQ(ads->bannerAd->size().kind, AdSize::Kind::Smart);
    // One banner remains with the network, so replacing it does not leave two on screen.
    EXPECT_EQ(net().pubra().banners().size(), 1u);

    ads->selectedBannerType = BannerType::AdaptiveBanner;
    ads->InitialzePubraBannerAd();
    EXPECT_EQ(ads->bannerAd->size().kind, AdSize::Kind::AnchoredAdaptive);
    EXPECT_EQ(ads->bannerAd->size().width, AdSize::FullWidth);
    EXPECT_EQ(ads->bannerAd->size().orientation, ScreenOrientation::Landscape);
}

TEST_F(AdsFixture, BannerControlsActOnlyOnAnExistingBanner) {
    AdsManager* ads = loadManager();
    // With no banner made yet, the manager has to check for one before each of these; otherwise
    // they would act on a null ad.
    ads->ShowBanner();
    ads->HideBanner();
    ads->ChangeBannerPosition(AdPosition::Center);
    ads->DestroyBanner();  // none yet: nothing happens
    ads->InitialzePubraBannerAd();
    app.run(1.0);
    // Keeps the object reachable after DestroyBanner() has cleared the manager's own reference.
    auto banner = ads->bannerAd;
    ads->HideBanner();
    EXPECT_FALSE(banner->onScreen());
    ads->ShowBanner();
    ads->ChangeBannerPosition(AdPosition::BottomLeft);
    EXPECT_EQ(banner->position(), AdPosition::BottomLeft);
    ads->DestroyBanner();
    EXPECT_TRUE(banner->isDestroyed());
    EXPECT_FALSE(ads->bannerAd);
    // Showing after destruction neither revives the old banner nor makes a new one.
    ads->ShowBanner();
    EXPECT_FALSE(banner->onScreen());
}

TEST_F(AdsFixture, BannerIsDrawnAsAStripAtItsPosition) {
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.selectedBannerType = BannerType::NormalBanner;
        m.selectedBannerPosition = AdPosition::Bottom;
    });
    ads->InitialzePubraBannerAd();
    app.run(1.0);
    // The UI draw list of a rendered frame; the banner is the first image in it, as the scene
    // draws no other before it.
    const auto& ui = app.engine().renderFrame().ui;
    auto strip = std::find_if(ui.begin(), ui.end(), [](const DrawUI& d) { return d.kind == DrawUI::Kind::Image; });
    ASSERT_NE(strip, ui.end());
    // 420 by 50 units, one unit a 360th of the 720-pixel window.
    EXPECT_FLOAT_EQ(strip->w, 840);
    // The scale is 720 / 360 = 2, so 50 units become 100 pixels, just as 420 become 840.
    EXPECT_FLOAT_EQ(strip->h, 100);
    // The lower edge touches the bottom of the window, since y counts downward from the top.
    EXPECT_FLOAT_EQ(strip->y + strip->h, 720);
    // Centred: (1280 - 840) / 2 = 220 pixels free at each side.
    EXPECT_FLOAT_EQ(strip->x, (1280 - 840) / 2.0f);
}

// ---- configuration ----------------------------------------------------------------------------

TEST_F(AdsFixture, TestModeSwapsTheFourPubraUnitsForTestUnits) {
    AdsManager* ads = loadManager([](AdsManager& m) {
        m.testMode = true;
        m.VidraAdId = "game-1";
    });
    EXPECT_EQ(ads->pubraBannerId, PubraSdk::kTestBannerId);
    EXPECT_EQ(ads->pubraInterstitialId, PubraSdk::kTestInterstitialId);
    EXPECT_EQ(ads->pubraRewardedVideoId, PubraSdk::kTestRewardedVideoId);
    EXPECT_EQ(ads->pubraRewardedInterstitialId, PubraSdk::kTestRewardedInterstitialId);
    // The app identifier and the Vidra identifier are left alone; the swap covers the four ad
    // units.
    EXPECT_EQ(ads->pubraAppId, "app-1");
    EXPECT_EQ(ads->VidraAdId, "game-1");
    // The ad object carries the test unit, so the swap happens before the ads are made.
    EXPECT_EQ(ads->interstitialAd->unitId(), PubraSdk::kTestInterstitialId);
}

TEST_F(AdsFixture, ManagerFieldsComeFromSceneDataByName) {
    const TypeInfo* t = TypeRegistry::instance().find("AdsManager");
    ASSERT_NE(t, nullptr);
    // Scene data refers to fields and operations by these exact strings, odd spellings included.
    // Renaming one in the registration would break the scenes that use it.
    for (const char* f : {"pubraAppId", "pubraBannerId", "pubraInterstitialId", "pubraRewardedVideoId",
                          "useRewardedInterstitialAd", "pubraRewardedInterstitialId", "selectedBannerType",
                          "selectedBannerPosition", "VidraAdId", "timeToLoadAds", "testMode", "Instance"})
        EXPECT_NE(TypeRegistry::instance().field(t, f), nullptr) << f;
    for (const char* op : {"ShowInterstitialAd", "ShowRewardedVideoAd", "InitialzePubraBannerAd", "ShowBanner",
                           "HideBanner", "DestroyBanner", "ChangeBannerPosition", "LoadAndRequestInterstitial",
                           "LoadAndRequestPubraRewardedVideoAd", "LoadPubraRewardedInterstitialAd", "LoadVidraAd"})
        EXPECT_NE(TypeRegistry::instance().op(t, op), nullptr) << op;
    // With this default the loaders tick at 1, 4 and 7 s, which the run lengths in the tests above
    // count on.
    EXPECT_EQ(AdsManager().timeToLoadAds, 3);
    // The skip reward reaches the parking level manager by its registered name and operation.
    const TypeInfo* parking = TypeRegistry::instance().find(AdsManager::parkingManagerType);
    ASSERT_NE(parking, nullptr);
    EXPECT_NE(TypeRegistry::instance().op(parking, "Skiped"), nullptr);
}

// A caller that asks for ads and then goes on with its own steps.
class AdCaller : public Component {
public:
    // Counts how far Go() got, so a request that threw or stopped the caller would leave it below
    // 2.
    int stepsDone = 0;
    void Go() {
        requestInterstitial(*this, InterstitialAdnetwork::VidraVideoOrPubraInterstitial);
        ++stepsDone;
        requestRewardedVideo(*this, RewardedAdnetwork::PubraRewardedVideo);
        ++stepsDone;
    }
};
PV_COMPONENT(AdCaller) { t.op("Go", &AdCaller::Go); }

TEST_F(AdsFixture, CallersGoOnWithoutAnAdManager) {
    app.loadBuilt("NoAds", [](Scene& s) { s.createObject("Caller")->addComponent<AdCaller>(); });
    auto* caller = app.engine().findPath("Caller")->getComponent<AdCaller>();
    caller->Go();
    EXPECT_EQ(caller->stepsDone, 2);
    // The log entry starts with the caller's type and the ad call, so a missing manager is
    // reported once for each request.
    EXPECT_EQ(app.log().count("AdCaller.ShowInterstitialAd: MissingReference"), 1u);
    EXPECT_EQ(app.log().count("AdCaller.ShowRewardedVideoAd: MissingReference"), 1u);
    app.run(1.0);
    // An ad turning up a second later would mean that a request had been queued.
    EXPECT_FALSE(net().screen().showing()) << "nothing is remembered for later";
}

// ---- threads ----------------------------------------------------------------------------------

TEST_F(AdsFixture, SdkEventsAreRaisedOnTheWorkerAndHandledOnTheMainThread) {
    // The sink may be called from the main thread or the worker, so the lock guards the set.
    std::mutex m;
    std::set<std::thread::id> handlerThreads;
    const auto mainThread = std::this_thread::get_id();
    app.log().setSink([&](Log::Level, const std::string& text) {
        // Searching backwards from position 0 can match only at the start, so this picks the log
        // lines that begin with "Handle", which the ad handlers write.
        if (text.rfind("Handle", 0) == 0) {
            std::lock_guard lock(m);
            handlerThreads.insert(std::this_thread::get_id());
        }
    });
    AdsManager* ads = loadManager();
    std::thread::id raisedOn;
    // Added straight to the ad, this handler runs on the thread that raises the event and so
    // reveals which one it is. The manager's own handlers pass their work on to the main thread.
    ads->interstitialAd->OnAdLoaded.add([&](void*, const AdEventArgs&) { raisedOn = std::this_thread::get_id(); });
    waitForLoads();
    // A default thread id stands for no thread, so this shows that the handler ran at all before
    // the ids are compared.
    EXPECT_NE(raisedOn, std::thread::id());
    EXPECT_NE(raisedOn, mainThread);
    EXPECT_EQ(raisedOn, net().timeline().workerThread());
    ASSERT_FALSE(handlerThreads.empty());
    EXPECT_EQ(handlerThreads, std::set<std::thread::id>{mainThread});
    // Events wait in a queue between the worker and the main thread; none may be left once the
    // loads have been handled.
    EXPECT_EQ(ads->pendingEvents(), 0u);
}

// ---- the game behind a full-screen ad ---------------------------------------------------------

TEST_F(AdsFixture, FullScreenAdHoldsTheGameUntilItCloses) {
    AdsManager* ads = loadManager();
    waitForLoads();
    ads->ShowInterstitialAd(InterstitialAdnetwork::PubraInterstitial);
    ASSERT_TRUE(AdNetworks::suspendsGame(app.engine()));
    // Clock and frame count are noted while the ad is up, to show that neither moves until it
    // closes.
    const double gameTime = app.engine().time().time;
    const auto frames = app.engine().time().frameCount;
    int hostFrames = 0;
    // The limit of 1000 frames makes an ad that never closes fail the test instead of hanging it.
    while (AdNetworks::suspendsGame(app.engine()) && hostFrames < 1000) {
        AdNetworks::hostFrame(app.engine(), 1.0 / 60);
        ++hostFrames;
        // The card is drawn over the game's last picture.
        if (AdNetworks::suspendsGame(app.engine())) {
            ASSERT_FALSE(app.engine().renderFrame().ui.empty());
        }
    }
    // 2 s at 60 frames a second make 120, with 2 frames allowed for rounding at either end.
    EXPECT_NEAR(hostFrames, 120, 2) << "the interstitial ran its 2 s";
    EXPECT_EQ(app.engine().time().time, gameTime) << "no game time passed behind the ad";
    EXPECT_EQ(app.engine().time().frameCount, frames);
    // The frame that closes the ad does not advance the game; this next one does, by exactly one
    // frame.
    AdNetworks::hostFrame(app.engine(), 1.0 / 60);
    EXPECT_EQ(app.engine().time().frameCount, frames + 1) << "the game goes on once the ad has closed";
    EXPECT_TRUE(app.log().contains("HandleOnInterstitialAdClosed event received"));
}

TEST_F(AdsFixture, InterstitialCloseButtonAppearsAfterItsCountdown) {
    AdSimulationSettings s = net().settings();
    s.autoClose = false;  // as in the desktop player: the player closes it
    net().applySettings(s);
    AdsManager* ads = loadManager();
    waitForLoads();
    ads->ShowInterstitialAd(InterstitialAdnetwork::PubraInterstitial);
    AdScreen& screen = net().screen();
    EXPECT_FALSE(screen.close()) << "not closable at once";
    // 70 frames are about 1.17 s, just past the 1 s after which the ad can be closed.
    for (int i = 0; i < 70; ++i) AdNetworks::hostFrame(app.engine(), 1.0 / 60);
    ASSERT_TRUE(screen.closable());
    // With the earlier 70 this makes 270 frames or 4.5 s, well beyond the ad's 2 s. With autoClose
    // off it has to stay up.
    for (int i = 0; i < 200; ++i) AdNetworks::hostFrame(app.engine(), 1.0 / 60);
    EXPECT_TRUE(screen.showing()) << "it waits for the player past its end";
    AdScreen::Rect r = screen.closeButton(1280, 720);
    // Presses the middle of the close button, in pixels of the 1280 by 720 window. The next host
    // frame takes the input to the ad screen although the game itself is held.
    app.engine().input().pointer({PointerEvent::Type::Down, 0, {r.x + r.w / 2, r.y + r.h / 2}});
    AdNetworks::hostFrame(app.engine(), 1.0 / 60);
    EXPECT_FALSE(screen.showing());
}

}  // namespace
