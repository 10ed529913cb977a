/*
 * Runs diffSortedPairs over small sorted key lists and compares the whole sequence of callbacks,
 * joined into one string, with a hand-written one. A helper wraps the bare keys in entries, checks
 * in the callback which of the two pointers is null for each kind of change, and returns the
 * string that the table-driven test compares.
 */
#include "engine/physics/PairDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

struct Entry {
    unsigned key;
};

// The changes as "+k" (enter), "=k" (stay), "-k" (exit), in the order they are reported.
std::string changes(const std::vector<unsigned>& before, const std::vector<unsigned>& after) {
    std::vector<Entry> b, a;
    for (unsigned k : before) b.push_back({k});
    for (unsigned k : after) a.push_back({k});
    std::string out;
    diffSortedPairs(b, a, [&](PairChange c, const Entry* was, const Entry* now) {
        EXPECT_EQ(was == nullptr, c == PairChange::Enter);
        EXPECT_EQ(now == nullptr, c == PairChange::Exit);
        if (was && now) {
            EXPECT_EQ(was->key, now->key);
        }
        const char* mark = c == PairChange::Enter ? "+" : c == PairChange::Stay ? "=" : "-";
        if (!out.empty()) out += ' ';
        // An entered key has no old entry, so its number is then taken from the new one.
        out += mark + std::to_string(was ? was->key : now->key);
    });
    return out;
}

TEST(PairDiff, ReportsEveryKeyOnceInKeyOrder) {
    struct Case {
        std::vector<unsigned> before, after;
        const char* expected;
    };
    // Keys 2, 4 against 1, 3, 5 must merge as +1 -2 +3 -4 +5, not as all exits followed by all
    // enters.
    const Case cases[] = {
        {{}, {}, ""},
        {{}, {1, 2}, "+1 +2"},
        {{1, 2}, {}, "-1 -2"},
        {{1, 2, 3}, {1, 2, 3}, "=1 =2 =3"},
        {{2, 4}, {1, 3, 5}, "+1 -2 +3 -4 +5"},       // interleaved: no key waits for another
        {{1, 3, 5, 9}, {3, 9, 11}, "-1 =3 -5 =9 +11"},  // ends left in both lists
        {{7}, {1, 2, 3, 7}, "+1 +2 +3 =7"},
    };
    for (const Case& c : cases) EXPECT_EQ(changes(c.before, c.after), c.expected);
}

}  // namespace
