// The daily gift over days set on a fixed clock: the streak over five days and round again, a
// missed day, month and year ends, whole-date comparison (a claim from an earlier year is neither
// today nor yesterday), an unreadable saved date, the slots' states and labels, and the panel.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/ads/dailybonus.h"
#include "game/ads/dailygiftcontroller.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

LocalDate date(const std::string& iso) {
    LocalDate d;
    EXPECT_TRUE(LocalDate::parseIso(iso, d)) << iso;
    return d;
}

class DailyGiftTest : public ::testing::Test {
  protected:
    // Opens the menu on `day` (at 09:30): a fresh controller with five slots and a hidden panel.
    void open(const std::string& day) {
        app.engine().setClock(std::make_unique<FixedClock>(LocalDateTime{date(day), 9, 30, 0}));
        app.engine().scenes().loadScene("Other");
        app.step();
        app.loadBuilt("Menu", [this](Scene& s) {
            SceneObject* root = s.createObject("DailyGift");
            gift = root->addComponent<dailygiftcontroller>();
            SceneObject* panel = s.createObject("Panel", root);
            panel->setActive(false);
            gift->rewardPanel = panel;
            for (int k = 1; k <= 5; ++k) {
                SceneObject* slot = s.createObject("Slot" + std::to_string(k), root);
                auto* b = slot->addComponent<dailybonus>();
                b->day = s.createObject("Day", slot)->addComponent<Text>();
                b->giftinfo = s.createObject("Gift", slot)->addComponent<Text>();
                b->giftedpanel = s.createObject("Claimed", slot);
                b->getgiftbutton = s.createObject("Claim", slot);
            }
            // A slot hidden at load is not one of the controller's.
            SceneObject* spare = s.createObject("Spare", root);
            spare->addComponent<dailybonus>();
            spare->setActive(false);
        });
    }
    // A claim through the fifth... first slot's button; returns the cash it paid.
    int claim() {
        int before = store().GetInt("Cash");
        gift->items.at(size_t(std::min(gift->dayscount, 4)))->onclickgetgift();
        return store().GetInt("Cash") - before;
    }
    void stored(const std::string& last, int days) {
        store().SetString("lastgiftdatetime", last);
        store().SetInt("dayscount", days);
    }
    // Slot states as "22100": 0 upcoming, 1 claimable, 2 claimed.
    std::string states() {
        std::string out;
        for (auto& slot : gift->items) {
            bool claimed = slot->giftedpanel->activeSelf(), button = slot->getgiftbutton->activeSelf();
            out += claimed ? '2' : button ? '1' : '0';
            EXPECT_EQ(slot->giftinfo->enabled(), !claimed);
        }
        return out;
    }
    PreferenceStore& store() { return app.engine().store(); }

    test::HeadlessApp app;
    dailygiftcontroller* gift = nullptr;
};

TEST_F(DailyGiftTest, AFirstRunOffersTheFirstDaysGiftOnAnyDay) {
    for (const char* day : {"2025-01-01", "2025-01-02", "2025-06-15"}) {
        SCOPED_TRACE(day);
        open(day);
        EXPECT_TRUE(gift->giftAvailable());
        EXPECT_EQ(gift->dayscount, 0);
        EXPECT_EQ(states(), "10000");
    }
}

TEST_F(DailyGiftTest, FiveDaysInARowPayOneToFiveHundredThenTheCycleStartsOver) {
    LocalDate day = date("2025-02-26");
    for (int expected : {100, 200, 300, 400, 500, 100, 200}) {
        open(day.iso());
        EXPECT_TRUE(gift->giftAvailable()) << day.iso();
        EXPECT_EQ(claim(), expected) << day.iso();
        EXPECT_EQ(store().GetString("lastgiftdatetime"), day.iso()) << "saved as an ISO date";
        EXPECT_EQ(claim(), 0) << "one gift a day";
        day = day.addDays(1);
    }
    EXPECT_EQ(store().GetInt("dayscount"), 2);
    EXPECT_EQ(store().GetInt("Cash"), 1800);
}

TEST_F(DailyGiftTest, AMissedDayStartsTheStreakOver) {
    open("2025-05-01");
    claim();
    open("2025-05-02");
    claim();
    open("2025-05-04");
    EXPECT_EQ(gift->dayscount, 0);
    EXPECT_EQ(claim(), 100);
}

TEST_F(DailyGiftTest, YesterdayAndTodayAreWholeDates) {
    struct Case {
        const char *last, *today;
        int streak;  // stored position
        bool offered;
        int pays;  // what the claim pays (0 when not offered)
    };
    for (Case c : {
             Case{"2024-02-29", "2024-03-01", 2, true, 300},  // leap February
             Case{"2023-02-28", "2023-03-01", 3, true, 400},
             Case{"2024-02-28", "2024-03-01", 3, true, 100},  // 29 February in between was missed
             Case{"2024-12-31", "2025-01-01", 1, true, 200},  // over the year end
             Case{"2025-03-01", "2025-03-01", 2, false, 0},   // claimed today
             Case{"2024-06-15", "2025-06-15", 2, true, 100},  // a year ago is not today
             Case{"2024-06-14", "2025-06-15", 4, true, 100},  // nor yesterday
             Case{"2020-01-01", "2025-01-02", 4, true, 100},
         }) {
        SCOPED_TRACE(std::string(c.last) + " then " + c.today);
        stored(c.last, c.streak);
        open(c.today);
        EXPECT_EQ(gift->giftAvailable(), c.offered);
        EXPECT_EQ(claim(), c.pays);
    }
}

TEST_F(DailyGiftTest, AnUnreadableSavedDateCountsAsNoClaimYet) {
    for (const char* text : {"Saturday, 1 March 2025", "2025-02-30", "", "2025-3-1"}) {
        SCOPED_TRACE(text);
        stored(text, 3);
        open("2025-03-02");
        EXPECT_TRUE(gift->giftAvailable());
        EXPECT_EQ(gift->dayscount, 0);
        EXPECT_EQ(claim(), 100);
    }
}

TEST_F(DailyGiftTest, SlotsShowClaimedClaimableAndUpcomingWithTheirLabels) {
    stored("2025-04-09", 2);
    open("2025-04-10");
    EXPECT_EQ(gift->items.size(), 5u) << "the hidden spare slot is not collected";
    EXPECT_EQ(states(), "22100");
    EXPECT_EQ(gift->items[0]->day->text, "DAY 1");
    EXPECT_EQ(gift->items[4]->day->text, "DAY 5");
    EXPECT_EQ(gift->items[2]->giftinfo->text, "300Coins ");
    EXPECT_EQ(claim(), 300);
    EXPECT_EQ(states(), "22200");
    EXPECT_EQ(store().GetInt("dayscount"), 3);
    open("2025-04-10");
    EXPECT_EQ(states(), "22200") << "claimed today: nothing claimable";
}

TEST_F(DailyGiftTest, ThePanelOpensThreeSecondsAfterTheMenuOnlyWhileAGiftWaits) {
    open("2025-07-01");
    app.run(2.8);
    EXPECT_FALSE(gift->rewardPanel->activeSelf());
    app.run(0.4);
    EXPECT_TRUE(gift->rewardPanel->activeSelf());
    claim();
    open("2025-07-01");
    app.run(4);
    EXPECT_FALSE(gift->rewardPanel->activeSelf());
}

TEST_F(DailyGiftTest, AClaimWithNothingWaitingChangesNothingButStillSaves) {
    stored("2025-08-08", 1);
    open("2025-08-08");
    store().SetInt("dayscount", 4);  // overwritten by the controller's own position on save
    EXPECT_EQ(claim(), 0);
    EXPECT_EQ(store().GetInt("dayscount"), 1);
    EXPECT_EQ(store().GetString("lastgiftdatetime"), "2025-08-08");
}

}  // namespace
}  // namespace pv
