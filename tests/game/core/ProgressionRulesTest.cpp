/*
 * Pins down the rules behind saved progress: how finishing a level changes the unlocked count, how
 * cash is clamped, what a gift day pays and which keys are stored. The rule functions get their
 * numbers as arguments, so the tables need no scene and no store. The uniqueness test walks the
 * key catalogue itself, so a newly listed key is covered without another row.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/core/Keys.h"
#include "game/core/Progression.h"

using namespace pv;

namespace {

// The level just completed, the unlocked count before it, and the count to store afterwards.
struct UnlockCase {
    int level, unlocked, expected;
};

TEST(ProgressionRules, CareerUnlockTable) {
    const UnlockCase cases[] = {
        {1, 1, 2},    // completing the highest unlocked level unlocks the next
        {3, 3, 4},
        {3, 7, 7},    // replaying an earlier level unlocks nothing
        {9, 9, 10},
        {10, 10, 10}, // the count stops at 10
        {5, 4, 5},    // a level above the count (never offered) still raises by one only
    };
    for (const auto& c : cases)
        EXPECT_EQ(Progression::careerUnlockedAfter(c.level, c.unlocked), c.expected)
            << "level " << c.level << " unlocked " << c.unlocked;
}

// Career adds one to the count, while parking stores level + 1 when that is larger: level 5 with 3
// unlocked gives 6, not 4.
TEST(ProgressionRules, ParkingUnlockTable) {
    const UnlockCase cases[] = {
        {12, 12, 13},
        {5, 3, 6},    // completing level 5 with 3 unlocked stores 6
        {2, 6, 6},    // never goes down
        {39, 39, 40},
        {40, 40, 40},
        {40, 39, 40}, // the last level never unlocks a 41st
    };
    for (const auto& c : cases)
        EXPECT_EQ(Progression::parkingUnlockedAfter(c.level, c.unlocked), c.expected)
            << "level " << c.level << " unlocked " << c.unlocked;
}

TEST(ProgressionRules, CashStaysWithinItsRange) {
    EXPECT_EQ(Progression::addClamped(100, 200), 300);
    // A plain int sum would overflow here, so the result has to be clamped, not wrapped.
    EXPECT_EQ(Progression::addClamped(INT_MAX - 50, 200), INT_MAX);
    EXPECT_EQ(Progression::addClamped(499, -500), 0);
}

TEST(ProgressionRules, DailyGiftCycle) {
    const int expected[] = {100, 200, 300, 400, 500};
    for (int d = 0; d < 5; ++d) EXPECT_EQ(Progression::dailyGiftCash(d), expected[d]);
    // Days 0 to 4 pay; an index on either side gives 0 and does not wrap round to another day.
    EXPECT_EQ(Progression::dailyGiftCash(5), 0);
    EXPECT_EQ(Progression::dailyGiftCash(-1), 0);
}

TEST(KeyCatalogue, PaintKeysLeaveOneFreePaintPerBus) {
    using P = Keys::Paint;
    int keyed = 0;
    for (int bus = 0; bus < Keys::kBuses; ++bus)
        for (P p : {P::Red, P::Green, P::Blue, P::Purple, P::White, P::Yellow}) {
            const IntKey* k = Keys::paintKey(bus, p);
            EXPECT_EQ(k == nullptr, p == Keys::freePaint(bus)) << "bus " << bus;
            if (k) ++keyed;
        }
    // Six paints less the free one leave five keys per bus, so 15 keys also mean three buses, and
    // bus 3 below is out of range.
    EXPECT_EQ(keyed, 15);
    EXPECT_STREQ(Keys::paintKey(0, P::Red)->name, "red");
    EXPECT_STREQ(Keys::paintKey(1, P::Blue)->name, "blue_1");
    EXPECT_STREQ(Keys::paintKey(2, P::Green)->name, "green_2");
    EXPECT_EQ(Keys::paintKey(3, P::Red), nullptr);
}

TEST(KeyCatalogue, NamesAreUniqueAndFindable) {
    for (const auto& e : Keys::all()) {
        const Keys::KeyEntry* f = Keys::find(e.name);
        ASSERT_NE(f, nullptr);
        // Comparing addresses catches a duplicate: a lookup by name returns one entry, so the
        // other copy fails here.
        EXPECT_EQ(f, &e) << e.name << " is listed twice";
    }
    EXPECT_EQ(Keys::find("cash"), nullptr);  // keys are case-sensitive
}

}  // namespace
