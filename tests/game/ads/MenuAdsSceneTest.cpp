// The run's one ad manager on the real menu and parking scenes. The newest reward request wins:
// the menu's +100 button and a failed parking level's skip each ask for a rewarded video; a
// request that shows nothing, or whose video is closed early, leaves nothing behind, so the next
// video gives what the player asked for last. The Vidra video is loaded again after each showing.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Scenes.h"
#include "game/menu/gui.h"
#include "game/parking/Gamemanager.h"
#include "packages/ads/AdNetworks.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

// How the first request ends.
enum class FirstEnds { NothingReady, ClosedEarly };

class RewardRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        installContent(app.engine(), kContent);
        store().SetInt("Privacy", 1);
        store().SetInt("BuyParkingMode", 1);
        store().SetInt("Parking", 3);
        store().SetInt("LevelCompletedparking", 3);
        store().SetInt("Cash", 50);
    }
    PreferenceStore& store() { return app.engine().store(); }
    AdScreen& screen() { return AdNetworks::of(app.engine())->screen(); }
    void open(const char* scene) {
        app.engine().scenes().loadScene(scene);
        app.step(2);
        ASSERT_EQ(app.engine().scenes().activeSceneName(), scene);
    }
    // The menu's +100 button, pressed as a tap does.
    void askForCash() {
        Button* b = app.engine().findPath("MenuCanvas/Main/FreeCash")->getComponent<Button>();
        ASSERT_TRUE(b && b->canAct());
        b->click();
    }
    // The failed parking level's skip.
    void askForSkip() {
        Gamemanager* manager = Gamemanager::instance.get();
        ASSERT_NE(manager, nullptr);
        manager->Gamefail();
        manager->skipLevel();
    }
    void ask(RewardRequest what) { what == RewardRequest::Cash ? askForCash() : askForSkip(); }
    // The first request: asked before any video has loaded, or watched a moment and closed.
    void firstRequest(RewardRequest what, FirstEnds ends) {
        if (ends == FirstEnds::ClosedEarly) app.run(4);  // the rewarded video has loaded
        ask(what);
        app.step();
        if (ends == FirstEnds::NothingReady) {
            ASSERT_FALSE(screen().showing());
            return;
        }
        ASSERT_TRUE(screen().showing());
        app.run(1);
        ASSERT_TRUE(screen().close());
        app.step(3);
    }
    void watchToEnd() {
        ASSERT_TRUE(screen().showing());
        for (int i = 0; i < 60 * 30 && screen().showing(); ++i) app.step();
        app.step(3);
    }

    test::HeadlessApp app;
};

struct RequestCase {
    const char* what;
    RewardRequest first;
    FirstEnds ends;
};

TEST_F(RewardRequests, TheNextVideoGivesWhatThePlayerAskedForLast) {
    const RequestCase cases[] = {
        {"+100 with no video ready, then a skip", RewardRequest::Cash, FirstEnds::NothingReady},
        {"+100 closed early, then a skip", RewardRequest::Cash, FirstEnds::ClosedEarly},
        {"a skip with no video ready, then +100", RewardRequest::Skip, FirstEnds::NothingReady},
        {"a skip closed early, then +100", RewardRequest::Skip, FirstEnds::ClosedEarly},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::HeadlessApp fresh;
        std::swap(app, fresh);
        SetUp();
        bool cashFirst = c.first == RewardRequest::Cash;
        open(cashFirst ? Scenes::MainMenu : Scenes::Parking);
        firstRequest(c.first, c.ends);
        EXPECT_FALSE(RewardFlags::showrewarded) << "nothing is left pending";
        EXPECT_FALSE(RewardFlags::skipedd) << "nothing is left pending";
        EXPECT_EQ(store().GetInt("Cash"), 50);

        // The other request, in its own scene, once a video has loaded again.
        open(cashFirst ? Scenes::Parking : Scenes::MainMenu);
        app.run(4);
        ask(cashFirst ? RewardRequest::Skip : RewardRequest::Cash);
        app.step();
        watchToEnd();
        if (cashFirst) {
            EXPECT_EQ(store().GetInt("Cash"), 50) << "the skip pays nothing";
            EXPECT_EQ(store().GetInt("Parking"), 4) << "the video skipped the level";
            EXPECT_EQ(store().GetInt("LevelCompletedparking"), 4);
        } else {
            EXPECT_EQ(store().GetInt("Cash"), 150) << "the video paid the +100";
            EXPECT_EQ(store().GetInt("Parking"), 3) << "no level was skipped";
            EXPECT_EQ(app.engine().scenes().activeSceneName(), Scenes::MainMenu);
        }
        EXPECT_FALSE(RewardFlags::showrewarded);
        EXPECT_FALSE(RewardFlags::skipedd);
    }
}

// The menu's Vidra-or-Pubra interstitial: each showing of the Vidra video is followed by a new
// load of it, so the next request shows Vidra again rather than falling back to Pubra for good.
TEST_F(RewardRequests, TheVidraVideoIsLoadedAgainAfterEachShowing) {
    open(Scenes::MainMenu);
    app.run(4);
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        gui::instance->showADVidra();
        ASSERT_TRUE(screen().showing());
        EXPECT_EQ(screen().current()->network, "Vidra");
        watchToEnd();
        app.run(4);  // a loader tick and the load's latency
    }
}

}  // namespace
}  // namespace pv
