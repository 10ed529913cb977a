/*
 * Checks the saved settings: typed keys with ranges on top of the preference store, and the
 * progression rules that change them. The tests mostly put raw values straight into the store,
 * then call a key or a progression function and read the store back, so what was saved is seen as
 * well as what was returned. One store serves all rows of a table, so each row first sets the
 * entries it depends on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/platform/PreferenceStore.h"
#include "game/core/Keys.h"
#include "game/core/Progression.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

class KeysStore : public ::testing::Test {
protected:
    PreferenceStore& store() { return app.engine().store(); }
    Log& log() { return app.log(); }
    HeadlessApp app;
};

TEST_F(KeysStore, EveryKeyReadsItsMissingValueAndKeepsItsType) {
    for (const auto& e : Keys::all()) {
        SCOPED_TRACE(e.name);
        switch (e.type) {
            case KeyType::Int:
                EXPECT_EQ(e.intKey->get(store()), 0);
                // A bounded key gets its own maximum, since 12345 would fall outside its range;
                // Mode, for one, stops at 3. An unbounded key takes an arbitrary value that a
                // default would not match.
                e.intKey->set(store(), e.intKey->max == INT_MAX ? 12345 : e.intKey->max);
                EXPECT_EQ(store().GetInt(e.name), e.intKey->max == INT_MAX ? 12345 : e.intKey->max);
                EXPECT_EQ(store().GetFloat(e.name), 0.0f) << "an int key is not read as a float";
                break;
            case KeyType::Float:
                EXPECT_EQ(e.floatKey->get(store()), 0.0f);
                e.floatKey->set(store(), (e.floatKey->min + e.floatKey->max) / 2);
                EXPECT_EQ(e.floatKey->get(store()), (e.floatKey->min + e.floatKey->max) / 2);
                EXPECT_EQ(store().GetInt(e.name), 0);
                break;
            case KeyType::String:
                EXPECT_EQ(e.stringKey->get(store()), "");
                e.stringKey->set(store(), "Monday, 1 June 2026");
                EXPECT_EQ(e.stringKey->get(store()), "Monday, 1 June 2026");
                break;
        }
        EXPECT_TRUE(store().HasKey(e.name));
    }
}

// A saved value outside its key's range is clamped into it, reported once and saved back; a
// stored missing value (0) stays what a missing key reads.
TEST_F(KeysStore, OutOfRangeValuesAreClampedReportedOnceAndSavedBack) {
    struct Case {
        const IntKey& key;
        int stored;
        int read;
    };
    const Case cases[] = {
        {Keys::Mode, 4, 3},
        {Keys::Mode, 2, 2},
        {Keys::Mode, -7, 1},
        {Keys::Level, 11, 10},
        {Keys::Parking, 41, 40},
        {Keys::LevelCompleted, 999, 10},
        {Keys::LevelCompletedparking, -3, 1},
        {Keys::LevelCompleted, 0, 0},
        {Keys::Cash, -50, 0},
        {Keys::Cars, 3, 2},
        {Keys::Car2, 7, 1},
        {Keys::dayscount, 5, 4},
        {Keys::dayscount, 4, 4},
        {Keys::control, 9, 2},
        {Keys::quality, INT_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " = " + std::to_string(c.stored));
        // Written by name through the store, which does not apply the key's range.
        store().SetInt(c.key.name, c.stored);
        // The log keeps growing over the rows, so the check is on the increase. Mode stored as 4
        // adds one line on the first read; the three later reads find the 3 saved back and add
        // none.
        size_t before = log().count("out of range");
        EXPECT_EQ(c.key.get(store(), &log()), c.read);
        EXPECT_EQ(store().GetInt(c.key.name), c.read) << "saved back";
        for (int i = 0; i < 3; ++i) c.key.get(store(), &log());
        EXPECT_EQ(log().count("out of range"), before + (c.read != c.stored ? 1 : 0)) << "reported once";
    }
    EXPECT_TRUE(log().contains("saved value of \"LevelCompleted\" is out of range (999); clamped to 10"));

    struct FloatCase {
        const FloatKey& key;
        float stored;
        float read;
    };
    // Ordered comparisons with NaN are false, so plain limit checks would let it through; for
    // musicVol it has to come back as 1.
    const FloatCase floats[] = {
        {Keys::musicVol, 1.5f, 1.0f}, {Keys::musicVol, -0.5f, 0.0f}, {Keys::musicVol, NAN, 1.0f},
        {Keys::CurVol, 3.0f, 1.0f},   {Keys::CurVol, 0.4f, 0.4f},    {Keys::Maonnisiri, -2.0f, 0.0f},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(std::string(c.key.name) + " = " + std::to_string(c.stored));
        store().SetFloat(c.key.name, c.stored);
        EXPECT_EQ(c.key.get(store(), &log()), c.read);
        EXPECT_EQ(store().GetFloat(c.key.name), c.read) << "saved back";
    }
}

TEST_F(KeysStore, FirstMenuLoadWritesOnlyTheTwoUnlockCounts) {
    Progression::writeFirstUnlockCounts(store());
    EXPECT_EQ(store().GetInt("LevelCompleted"), 1);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 1);
    // Going through the whole key table means a newly added key is covered too: apart from the two
    // counts, the first load may not create an entry.
    for (const auto& e : Keys::all()) {
        if (std::string(e.name) != "LevelCompleted" && std::string(e.name) != "LevelCompletedparking") {
            EXPECT_FALSE(store().HasKey(e.name)) << e.name;
        }
    }
    // A later menu load keeps whatever the counts hold.
    store().SetInt("LevelCompleted", 7);
    store().SetInt("LevelCompletedparking", 23);
    Progression::writeFirstUnlockCounts(store());
    EXPECT_EQ(store().GetInt("LevelCompleted"), 7);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 23);
}

TEST_F(KeysStore, CareerCompletionUnlocksAndAlwaysPays200) {
    struct Case {
        int level, unlocked, cash, unlockedAfter, cashAfter;
    };
    // Replaying level 3 with 7 unlocked pays 50 + 200 but leaves the count at 7, and level 10 has
    // no successor, so 10 stays. In the last row INT_MAX - 10 + 200 would overflow, so the cash
    // stops at INT_MAX.
    const Case cases[] = {
        {3, 3, 0, 4, 200},
        {3, 7, 50, 7, 250},
        {10, 10, 1000, 10, 1200},
        {1, 0, 0, 1, 200},  // no menu shown yet: the count starts from its missing value
        {4, 4, INT_MAX - 10, 5, INT_MAX},
    };
    for (const auto& c : cases) {
        store().SetInt("Level", c.level);
        store().SetInt("LevelCompleted", c.unlocked);
        store().SetInt("Cash", c.cash);
        Progression::careerLevelCompleted(store());
        EXPECT_EQ(store().GetInt("LevelCompleted"), c.unlockedAfter) << "level " << c.level;
        EXPECT_EQ(store().GetInt("Cash"), c.cashAfter) << "level " << c.level;
    }
}

TEST_F(KeysStore, ParkingPassUnlocksWithoutPaying) {
    store().SetInt("LevelCompletedparking", 12);
    store().SetInt("Cash", 40);
    Progression::parkingLevelPassed(store(), 12);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 13);
    EXPECT_EQ(store().GetInt("Cash"), 40);
    // The last level: passing 40 would lead to 41, which is out of range, so the count stops at
    // 40, and passing again does not raise it.
    store().SetInt("LevelCompletedparking", 39);
    Progression::parkingLevelPassed(store(), 40);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 40);
    Progression::parkingLevelPassed(store(), 40);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 40);
}

TEST_F(KeysStore, BuyingNeedsTheWholePriceAndSetsOwnership) {
    struct Case {
        int cash, price;
        bool bought;
        int cashAfter;
    };
    // Exactly the price is enough, and one less is refused with the cash untouched: 500 buys at
    // 500, 499 does not.
    const Case cases[] = {
        {500, Progression::kParkingModePrice, true, 0},
        {499, Progression::kParkingModePrice, false, 499},
        {3000, Progression::kBus1Price, true, 0},
        {4999, Progression::kBus2Price, false, 4999},
        {350, Progression::kPaintPrice, true, 150},
    };
    for (const auto& c : cases) {
        store().SetInt("Cash", c.cash);
        // Ownership is cleared for every row; otherwise the 1 from an earlier purchase would still
        // be there when a refused one is checked for 0.
        store().SetInt("BuyParkingMode", 0);
        EXPECT_EQ(Progression::buy(store(), c.price, &Keys::BuyParkingMode), c.bought) << c.cash << " for " << c.price;
        EXPECT_EQ(store().GetInt("Cash"), c.cashAfter);
        EXPECT_EQ(store().GetInt("BuyParkingMode"), c.bought ? 1 : 0);
    }
}

// Signed overflow is undefined in C++, so the sum has to be kept from overflowing, not repaired
// afterwards. With just 50 and 1 left below INT_MAX, both amounts reach the limit.
TEST_F(KeysStore, IncomeNeverWrapsRound) {
    store().SetInt("Cash", INT_MAX - 50);
    Progression::earnCash(store(), Progression::kRewardedVideoCash);
    EXPECT_EQ(store().GetInt("Cash"), INT_MAX);
    store().SetInt("coins", INT_MAX - 1);
    Progression::addCoins(store(), Progression::kFreeRideCoinValue);
    EXPECT_EQ(store().GetInt("coins"), INT_MAX);
}

}  // namespace
