// The menu controller on a small menu built in code: first values and unlocking, the panel flow,
// buying modes, privacy, quality, online actions, the back key and the banner once per run.
#include <functional>
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "game/ads/AdsManager.h"
#include "game/core/AdEntryPoints.h"
#include "tests/game/menu/MenuFixture.h"

namespace pv {
namespace {

using GuiTest = test::MenuFixture;

// The first start writes the two unlock counts and nothing else among the keys checked here.
TEST_F(GuiTest, AFreshInstallUnlocksLevelOneOfEachModeAndShowsThePrivacyNotice) {
    load();
    EXPECT_EQ(store().GetInt("LevelCompleted"), 1);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 1);
    // `HasKey` is used because reading a number cannot tell a missing key from one that was
    // written with the default value.
    for (const char* key : {"Level", "Parking", "Mode", "Cash", "Privacy"})
        EXPECT_FALSE(store().HasKey(key)) << key;
    EXPECT_TRUE(shown("Privacy"));
    EXPECT_TRUE(menu->level[0]->interactable);
    EXPECT_FALSE(menu->level[1]->interactable);
    EXPECT_TRUE(menu->levelparking[0]->interactable);
    EXPECT_FALSE(shown("Parking1Lock"));
    EXPECT_TRUE(shown("Parking2Lock"));
}

// Button k is usable when k is below the stored count, and its lock mark shows in the opposite
// case. With a count of 3, `level[0]` to `level[2]` are open and `level[3]` onwards are locked.
TEST_F(GuiTest, LevelButtonsUnlockExactlyUpToTheStoredCounts) {
    struct Case {
        int career, parking;
    };
    // The rows take in the smallest and largest counts, and 39 leaves just the last parking level
    // locked. The counts fall again after {10, 40}, which would reveal buttons left open by an
    // earlier row.
    for (Case c : {Case{1, 1}, Case{3, 12}, Case{10, 40}, Case{7, 39}}) {
        store().SetInt("LevelCompleted", c.career);
        store().SetInt("LevelCompletedparking", c.parking);
        // Builds the menu again with every button locked, so each row starts from the same state.
        load();
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(menu->level[k]->interactable, k < c.career) << c.career << " level " << k + 1;
            EXPECT_EQ(menu->Locked[k]->activeSelf(), k >= c.career) << c.career << " level " << k + 1;
        }
        for (int k = 0; k < 40; ++k) {
            EXPECT_EQ(menu->levelparking[k]->interactable, k < c.parking)
                << c.parking << " parking " << k + 1;
            EXPECT_EQ(menu->Locked_Parking[k]->activeSelf(), k >= c.parking)
                << c.parking << " parking " << k + 1;
        }
        // Reopening the menu keeps the counts as they are.
        EXPECT_EQ(store().GetInt("LevelCompleted"), c.career);
        EXPECT_EQ(store().GetInt("LevelCompletedparking"), c.parking);
    }
}

// Follows one player's way through the panels in order. Each call relies on the panel opened by
// the one before it, so the steps cannot be rearranged freely.
TEST_F(GuiTest, TheMenuFlowStoresModeAndLevelAndMovesThePromotionRotation) {
    load();
    app.step();
    EXPECT_TRUE(menu->adsScript->rotating());
    EXPECT_TRUE(shown("MainAd0"));
    menu->OnGarrage();
    EXPECT_TRUE(shown("Garage"));
    EXPECT_FALSE(shown("Main"));
    menu->next();
    // The rotation gets a frame to show the promotion of the new panel before it is checked.
    app.step();
    EXPECT_TRUE(shown("Modes"));
    EXPECT_FALSE(shown("Garage"));
    EXPECT_TRUE(shown("ModeAd0"));
    menu->SelectCareer();
    EXPECT_EQ(store().GetInt("Mode"), 1);
    EXPECT_TRUE(shown("Levels"));
    EXPECT_FALSE(shown("Modes"));
    EXPECT_FALSE(menu->adsScript->rotating());
    // The level is stored as passed, counted from 1, not as an array index.
    menu->SelectLevel(3);
    EXPECT_EQ(store().GetInt("Level"), 3);
    EXPECT_FALSE(shown("Levels"));
    EXPECT_TRUE(shown("Loading"));

    struct Case {
        void (gui::*select)();
        int mode;
        const char* panel;
    };
    // Parking goes on to its own level panel, while the modern mode has no level to pick and goes
    // straight to loading.
    for (Case c : {Case{&gui::SelectParking, 2, "ParkingLevels"}, Case{&gui::SelectModern, 3, "Loading"}}) {
        // Puts the panels back by hand for each row. "Loading" is still open from the level chosen
        // above, and unless it were hidden the modern row would pass without its call doing
        // anything.
        obj("Loading").setActive(false);
        obj("Modes").setActive(true);
        // Sets the rotation going again, whatever its name suggests; the check below depends on
        // that, since choosing a mode is expected to stop it.
        menu->AdsBackStop();
        EXPECT_TRUE(menu->adsScript->rotating());
        std::invoke(c.select, *menu);  // not menu->*: gcc's vptr check misreads that call
        EXPECT_EQ(store().GetInt("Mode"), c.mode);
        EXPECT_TRUE(shown(c.panel)) << c.panel;
        EXPECT_FALSE(shown("Modes"));
        EXPECT_FALSE(menu->adsScript->rotating());
    }
    // Parking levels are stored under their own key, apart from the career's "Level".
    menu->SelectParkingLevel(17);
    EXPECT_EQ(store().GetInt("Parking"), 17);
    EXPECT_TRUE(shown("Loading"));
}

// The price is 500. Exactly 500 buys and leaves 0, 499 is refused and stays 499, and 1200 leaves
// 700.
TEST_F(GuiTest, ModesAreBoughtAtTheirPriceAndNotOneBelow) {
    struct Case {
        void (gui::*buy)();
        const char *key, *lock;
        int cash;
        bool bought;
    };
    for (Case c : {Case{&gui::BuyParkingMode, "BuyParkingMode", "ParkingModeLock", 500, true},
                   Case{&gui::BuyParkingMode, "BuyParkingMode", "ParkingModeLock", 499, false},
                   Case{&gui::BuyFreeMode, "BuyFreeMode", "FreeModeLock", 500, true},
                   Case{&gui::BuyFreeMode, "BuyFreeMode", "FreeModeLock", 499, false},
                   Case{&gui::BuyFreeMode, "BuyFreeMode", "FreeModeLock", 1200, true}}) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.cash));
        // The store lasts through the whole loop, so both purchases are cleared here; otherwise
        // the mode bought in the first row would still be owned in the second.
        store().SetInt("BuyParkingMode", 0);
        store().SetInt("BuyFreeMode", 0);
        store().SetInt("Cash", c.cash);
        load();
        // Fetched after the load, since the button belongs to the controller just built.
        Button* button =
            std::string(c.key) == "BuyParkingMode" ? menu->ParkingButton.get() : menu->FreeButton.get();
        std::invoke(c.buy, *menu);  // not menu->*: gcc's vptr check misreads that call
        EXPECT_EQ(cash(), c.bought ? c.cash - 500 : c.cash);
        EXPECT_EQ(store().GetInt(c.key), c.bought ? 1 : 0);
        // A refused purchase must change nothing but the notice: the lock stays, the button stays
        // unusable and the not-enough panel opens.
        EXPECT_EQ(shown(c.lock), !c.bought);
        EXPECT_EQ(button->interactable, c.bought);
        EXPECT_EQ(shown("NotEnough"), !c.bought);
    }
}

// Only one of the two modes is bought, so the other shows that each lock follows its own key.
TEST_F(GuiTest, BoughtModesAreUsableWhenTheMenuOpens) {
    store().SetInt("BuyFreeMode", 1);
    load();
    EXPECT_TRUE(menu->FreeButton->interactable);
    EXPECT_FALSE(shown("FreeModeLock"));
    EXPECT_FALSE(menu->ParkingButton->interactable);
    EXPECT_TRUE(shown("ParkingModeLock"));
}

TEST_F(GuiTest, ThePrivacyNoticeIsAcceptedOnlyWithTheBoxTicked) {
    load();
    // Called directly although its button is disabled: accepting has to check the box itself and
    // not rely on the button.
    menu->Acceptprivacy();
    EXPECT_FALSE(store().HasKey("Privacy"));
    EXPECT_TRUE(shown("Privacy"));
    menu->privacytogle->setIsOn(true);
    // `build()` connects no handler to the box, so the test makes the call that a change of the
    // box would make.
    menu->Acceptprivacytoggle();
    EXPECT_TRUE(menu->Privacybtn->interactable);
    menu->privacytogle->setIsOn(false);
    menu->Acceptprivacytoggle();
    EXPECT_FALSE(menu->Privacybtn->interactable);
    menu->privacytogle->setIsOn(true);
    menu->Acceptprivacy();
    EXPECT_EQ(store().GetInt("Privacy"), 1);
    EXPECT_FALSE(shown("Privacy"));
    // The panel is built hidden, so this checks that the menu does not open it again once
    // "Privacy" is stored.
    load();
    EXPECT_FALSE(shown("Privacy")) << "accepted once, the notice stays closed";
}

// The stored choice counts from 0 and the engine's level from 1, so the two differ by one: low is
// stored as 0 and sets level 1, high is stored as 2 and sets level 3.
TEST_F(GuiTest, QualityTogglesFollowTheStoredChoiceAndTheChoiceSetsTheEngineLevel) {
    for (int q : {0, 1, 2}) {
        store().SetInt("quality", q);
        load();
        EXPECT_EQ(menu->gualitylow->isOn(), q == 0) << q;
        EXPECT_EQ(menu->gualitymedium->isOn(), q == 1) << q;
        EXPECT_EQ(menu->gualityhigh->isOn(), q == 2) << q;
    }
    struct Case {
        void (gui::*op)();
        int stored, level;
    };
    // Runs on the menu left by the last load above; each operation both saves the choice and
    // applies it at once, with no reload.
    for (Case c : {Case{&gui::qualitysettinglow, 0, 1}, Case{&gui::qualitysettingmedium, 1, 2},
                   Case{&gui::qualitysettinghigh, 2, 3}}) {
        std::invoke(c.op, *menu);  // not menu->*: gcc's vptr check misreads that call
        EXPECT_EQ(store().GetInt("quality"), c.stored);
        EXPECT_EQ(app.engine().application().quality.level(), c.level);
    }
}

TEST_F(GuiTest, OfflineActionsShowTheNoticeForOneSecondAndDoNothingElse) {
    load();
    app.engine().application().internetReachability = NetworkReachability::NotReachable;
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // The lambdas capture by reference and are called inside the loop, while `menu` still points
    // to the controller loaded above.
    for (const Case& c :
         {Case{"openurl", [&] { menu->openurl("https://parvolo.example.org/"); }},
          Case{"showAD", [&] { menu->showAD(); }}, Case{"showADVidra", [&] { menu->showADVidra(); }},
          Case{"reardedvideo", [&] { menu->reardedvideo(); }}}) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(shown("NoInternet"));
        // Checks on both sides of one second: still shown after 0.9 s and gone after 1.1 s in
        // total. The second wait also closes the notice before the next row, so each action has to
        // open it afresh.
        app.run(0.9);
        EXPECT_TRUE(shown("NoInternet"));
        app.run(0.2);
        EXPECT_FALSE(shown("NoInternet"));
    }
    // Nothing was carried out or left waiting while offline: no reward request is pending and no
    // address was opened.
    EXPECT_FALSE(gui::showrewarded);
    EXPECT_TRUE(app.engine().application().openedUrls().empty());

    // A mobile data connection counts as online, not just a local network.
    app.engine().application().internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    menu->openurl("https://parvolo.example.org/more");
    // A `file:` address is dropped without a notice, so the list of opened addresses below holds
    // the web address alone.
    menu->openurl("file:///etc/passwd");
    menu->reardedvideo();
    EXPECT_FALSE(shown("NoInternet"));
    EXPECT_EQ(app.engine().application().openedUrls(),
              std::vector<std::string>{"https://parvolo.example.org/more"});
    EXPECT_FALSE(gui::showrewarded) << "no ad manager to show a video: no request is left pending";
}

TEST_F(GuiTest, TheBackKeyOpensTheQuitPanelAndYesQuits) {
    load();
    // Pressed twice to show that the key opens the panel but does not toggle it: the second press
    // leaves it open.
    for (int press = 0; press < 2; ++press) {
        app.engine().input().keyDown("back");
        app.step();
        // The release gets a frame of its own, so the next round is a new press and not the same
        // key still held.
        app.engine().input().keyUp("back");
        app.step();
        EXPECT_TRUE(shown("Quit")) << "press " << press;
    }
    // Opening the panel does not quit; only the answer does.
    EXPECT_FALSE(app.engine().application().quitRequested());
    menu->yesQuit();
    EXPECT_TRUE(app.engine().application().quitRequested());
}

// The balance is changed in the store behind the menu's back, so the label can follow it only by
// reading it again each frame. Going from 1234 to 34 also shows that the text is replaced whole,
// and the two checks use a different label each.
TEST_F(GuiTest, CashLabelsShowTheBalanceEveryFrame) {
    store().SetInt("Cash", 1234);
    load();
    app.step();
    EXPECT_EQ(menu->Cash[0]->text, "1234");
    store().SetInt("Cash", 34);
    app.step();
    EXPECT_EQ(menu->Cash[1]->text, "34");
}

TEST_F(GuiTest, TheBannerIsRequestedOnTheFirstMenuStartOfTheRunOnly) {
    // The ad manager is created in an earlier scene, as the menu expects to find it already there
    // when it starts.
    app.loadBuilt("Boot", [](Scene& s) {
        SceneObject* o = s.createObject("AdsManager");
        auto* m = o->addComponent<AdsManager>();
        m->pubraAppId = "app-1";
        m->pubraBannerId = "banner-1";
        // Keeps the manager through the scene changes below; without this it would go with its
        // scene, and its banner with it.
        o->dontDestroyOnLoad();
    });
    ASSERT_TRUE(AdsManager::Instance);
    EXPECT_EQ(AdsManager::Instance->bannerAd, nullptr);
    load();
    app.step();
    auto banner = AdsManager::Instance->bannerAd;
    ASSERT_NE(banner, nullptr);
    // A static flag, so it outlasts the controller that set it and tells the next one that the
    // request was already made.
    EXPECT_TRUE(gui::adsInit);
    // Leaves the menu for another scene, so the second load is a real return to it with a new
    // controller.
    app.engine().scenes().loadScene("Other");
    app.step();
    load();
    app.step();
    EXPECT_EQ(AdsManager::Instance->bannerAd, banner) << "the same banner: no second request";
}

// The first controller keeps its place as the instance, and the newcomer's whole object goes, not
// just its component.
TEST_F(GuiTest, ASecondControllerInTheSameMenuRemovesItself) {
    load();
    gui* first = menu;
    SceneObject* extra = app.scene().createObject("SecondMenu");
    extra->addComponent<gui>();
    // The newcomer starts and is removed during this frame, so the checks have to come after it.
    app.step();
    EXPECT_EQ(gui::instance.get(), first);
    EXPECT_EQ(app.engine().findPath("SecondMenu"), nullptr);
}

}  // namespace
}  // namespace pv
