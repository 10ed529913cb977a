#pragma once
// The progression and money rules that tie the saved keys together. Level managers, the garage,
// the menu and the rewards all go through here, so each rule is written once.
#include <climits>

namespace pv {

class PreferenceStore;
class Log;
struct IntKey;

namespace Progression {

// Income and prices.
inline constexpr int kCareerLevelReward = 200;
inline constexpr int kParkingStarValue = 5;    // cash and "coins" per star in a parking level
inline constexpr int kFreeRideCoinValue = 10;  // "coins" only: free ride pays no cash
inline constexpr int kRewardedVideoCash = 100;
inline constexpr int kBus1Price = 3000;
inline constexpr int kBus2Price = 5000;
inline constexpr int kPaintPrice = 200;
inline constexpr int kParkingModePrice = 500;
inline constexpr int kFreeModePrice = 500;
// The daily gift of cycle day 0..4: 100, 200, 300, 400, 500; 0 outside the cycle.
int dailyGiftCash(int day);

// Pure rules, on plain numbers.
// Career: completing level L with N levels unlocked gives the new unlocked count.
int careerUnlockedAfter(int level, int unlocked);
// Parking: completing or skipping level L with M levels unlocked gives the new unlocked count.
int parkingUnlockedAfter(int level, int unlocked);
// A balance plus a change, kept within 0..INT_MAX (income never wraps round to a debt).
int addClamped(int balance, int delta);

// On the store. `log` (optional) is where an out-of-range stored value is reported.
// Menu load on a fresh install: both unlock counts start at 1; existing counts are kept.
void writeFirstUnlockCounts(PreferenceStore& store, Log* log = nullptr);
// A completed career level: unlock by "Level" and "LevelCompleted", then pay 200.
void careerLevelCompleted(PreferenceStore& store, Log* log = nullptr);
// A completed or skipped parking level: raise "LevelCompletedparking" (no cash).
void parkingLevelPassed(PreferenceStore& store, int level, Log* log = nullptr);
// Income (read-add-write of "Cash"), never past INT_MAX.
void earnCash(PreferenceStore& store, int amount, Log* log = nullptr);
// Adds to the lifetime "coins" tally, never past INT_MAX.
void addCoins(PreferenceStore& store, int amount, Log* log = nullptr);
// A buy: when "Cash" is at least the price, writes the reduced balance, sets the ownership key
// (if any) to 1 and returns true; otherwise changes nothing and returns false.
bool buy(PreferenceStore& store, int price, const IntKey* ownership, Log* log = nullptr);

}  // namespace Progression

}  // namespace pv
