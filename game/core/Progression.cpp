/*
 * Works out unlock counts and balances in pure functions, then applies them to the store by
 * reading, computing and writing back. Income and purchases share the one cash balance, while
 * coins are tallied apart from it.
 */
#include "game/core/Progression.h"

#include <algorithm>

#include "game/core/Keys.h"

namespace pv::Progression {

// Day 0 gives 100 and day 4 gives 500; day 5 or a negative day gives 0.
int dailyGiftCash(int day) { return day >= 0 && day < Keys::kGiftDays ? 100 * (day + 1) : 0; }

// Moves one step at most: level 5 with 3 unlocked gives 4, and replaying level 2 leaves 4 at 4. At
// 10 the count stays.
int careerUnlockedAfter(int level, int unlocked) {
    if (level >= unlocked && unlocked <= Keys::kCareerLevels - 1) return unlocked + 1;
    return unlocked;
}

// Unlike the career rule this can jump: level 5 with 3 unlocked gives 6.
int parkingUnlockedAfter(int level, int unlocked) {
    // The next level, once; never down and never past the last level.
    if (unlocked < level + 1 && unlocked < Keys::kParkingLevels) return std::min(level + 1, Keys::kParkingLevels);
    return unlocked;
}

int addClamped(int balance, int delta) {
    // Widened before adding, since a balance near INT_MAX plus income would overflow an int.
    long long v = (long long)balance + (long long)delta;
    return int(std::clamp<long long>(v, 0, INT_MAX));
}

void writeFirstUnlockCounts(PreferenceStore& store, Log*) {
    if (!Keys::LevelCompleted.exists(store)) Keys::LevelCompleted.set(store, 1);
    if (!Keys::LevelCompletedparking.exists(store)) Keys::LevelCompletedparking.set(store, 1);
}

void careerLevelCompleted(PreferenceStore& store, Log* log) {
    int unlocked = Keys::LevelCompleted.get(store, log);
    int next = careerUnlockedAfter(Keys::Level.get(store, log), unlocked);
    if (next != unlocked) Keys::LevelCompleted.set(store, next);
    earnCash(store, kCareerLevelReward, log);
}

void parkingLevelPassed(PreferenceStore& store, int level, Log* log) {
    int unlocked = Keys::LevelCompletedparking.get(store, log);
    int next = parkingUnlockedAfter(level, unlocked);
    if (next != unlocked) Keys::LevelCompletedparking.set(store, next);
}

void earnCash(PreferenceStore& store, int amount, Log* log) {
    // A negative amount counts as 0, so income can't lower the balance.
    Keys::Cash.set(store, addClamped(Keys::Cash.get(store, log), std::max(0, amount)));
}

void addCoins(PreferenceStore& store, int amount, Log* log) {
    Keys::coins.set(store, addClamped(Keys::coins.get(store, log), std::max(0, amount)));
}

bool buy(PreferenceStore& store, int price, const IntKey* ownership, Log* log) {
    int cash = Keys::Cash.get(store, log);
    // A negative price is refused because subtracting it would raise the balance.
    if (price < 0 || cash < price) return false;
    Keys::Cash.set(store, cash - price);
    if (ownership) ownership->set(store, 1);
    return true;
}

}  // namespace pv::Progression
