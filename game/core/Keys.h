#pragma once
// Every key the game keeps in the PreferenceStore, with its type, range and missing value. Code
// names keys only through these constants, so a key's spelling and type live in one place.
//
// A read of a missing key gives 0, 0.0 or "". A stored value outside the key's range (storage
// edited by hand, an old build) is clamped into the range, logged, and the clamped value saved
// back, so the fault is reported once and the next read finds a sound value.
#include <climits>
#include <span>
#include <string>
#include <string_view>

namespace pv {

class PreferenceStore;
class Log;
class Component;

enum class KeyType { Int, Float, String };

struct IntKey {
    const char* name;
    int min;
    int max;
    static constexpr int missing = 0;
    constexpr bool accepts(int v) const { return v == missing || (v >= min && v <= max); }

    // The nearest value in range (a value the game reads as missing is kept).
    constexpr int clamp(int v) const { return accepts(v) ? v : (v < min ? min : max); }

    // `log`: where an out-of-range value is reported when it is clamped and saved back.
    int get(PreferenceStore& store, Log* log = nullptr) const;
    int get(const Component& c) const;  // its store, reported on its log
    void set(PreferenceStore& store, int value) const;
    bool exists(PreferenceStore& store) const;
};

struct FloatKey {
    const char* name;
    float min;
    float max;
    float fallback = min;  // what a stored value that is not a number becomes
    static constexpr float missing = 0.0f;
    bool accepts(float v) const { return v == missing || (v >= min && v <= max); }  // NaN: false
    // The nearest value in range; `fallback` for a value that is not a number.
    float clamp(float v) const { return accepts(v) ? v : (v != v ? fallback : (v < min ? min : max)); }

    float get(PreferenceStore& store, Log* log = nullptr) const;
    float get(const Component& c) const;
    void set(PreferenceStore& store, float value) const;
    bool exists(PreferenceStore& store) const;
};

struct StringKey {
    const char* name;
    std::string get(PreferenceStore& store) const;
    void set(PreferenceStore& store, const std::string& value) const;
    bool exists(PreferenceStore& store) const;
};

namespace Keys {

inline constexpr int kCareerLevels = 10;
inline constexpr int kParkingLevels = 40;
inline constexpr int kBuses = 3;
inline constexpr int kGiftDays = 5;

// Progress and mode selection
inline constexpr IntKey Mode{"Mode", 1, 3};  // 1 career, 2 parking, 3 free ride
inline constexpr IntKey Level{"Level", 1, kCareerLevels};
inline constexpr IntKey LevelCompleted{"LevelCompleted", 1, kCareerLevels};
inline constexpr IntKey Parking{"Parking", 1, kParkingLevels};
inline constexpr IntKey LevelCompletedparking{"LevelCompletedparking", 1, kParkingLevels};
// Money
inline constexpr IntKey Cash{"Cash", 0, INT_MAX};
// Garage and ownership
inline constexpr IntKey Cars{"Cars", 0, kBuses - 1};
inline constexpr IntKey Car2{"Car2", 0, 1};
inline constexpr IntKey Car3{"Car3", 0, 1};
// Modes
inline constexpr IntKey BuyParkingMode{"BuyParkingMode", 0, 1};
inline constexpr IntKey BuyFreeMode{"BuyFreeMode", 0, 1};
// Settings
inline constexpr IntKey quality{"quality", 0, 2};
inline constexpr IntKey Privacy{"Privacy", 0, 1};
inline constexpr IntKey control{"control", 0, 2};  // 1 steering wheel, 2 arrow buttons
inline constexpr FloatKey musicVol{"musicVol", 0.0f, 1.0f, 1.0f};
inline constexpr FloatKey CurVol{"CurVol", 0.0f, 1.0f, 1.0f};
// How quickly the steering answers the wheel, the arrows and the keys: 1 as the bus comes, up to
// twice as quick or half as quick. Missing (never chosen) reads as 1 through steeringSensitivity.
inline constexpr FloatKey sensitivity{"sensitivity", 0.5f, 2.0f, 1.0f};
inline constexpr float kDefaultSensitivity = 1.0f;
// Daily gift
inline constexpr IntKey dayscount{"dayscount", 0, kGiftDays - 1};
inline constexpr StringKey lastgiftdatetime{"lastgiftdatetime"};
// Tallies fed by gameplay
inline constexpr IntKey coins{"coins", 0, INT_MAX};
inline constexpr FloatKey Maonnisiri{"Maonnisiri", 0.0f, 1.0e9f};

// Paints owned per bus. Each bus has one free paint without a key: blue for bus 0, green for bus
// 1, red for bus 2.
inline constexpr IntKey red{"red", 0, 1};
inline constexpr IntKey green{"green", 0, 1};
inline constexpr IntKey purple{"purple", 0, 1};
inline constexpr IntKey white{"white", 0, 1};
inline constexpr IntKey yellow{"yellow", 0, 1};
inline constexpr IntKey red_1{"red_1", 0, 1};
inline constexpr IntKey blue_1{"blue_1", 0, 1};
inline constexpr IntKey purple_1{"purple_1", 0, 1};
inline constexpr IntKey white_1{"white_1", 0, 1};
inline constexpr IntKey yellow_1{"yellow_1", 0, 1};
inline constexpr IntKey green_2{"green_2", 0, 1};
inline constexpr IntKey blue_2{"blue_2", 0, 1};
inline constexpr IntKey purple_2{"purple_2", 0, 1};
inline constexpr IntKey white_2{"white_2", 0, 1};
inline constexpr IntKey yellow_2{"yellow_2", 0, 1};

enum class Paint { Red, Green, Blue, Purple, White, Yellow };
// The ownership key of a paint on a bus; nullptr for the bus's free paint or a bus out of range.
const IntKey* paintKey(int bus, Paint paint);
// The stored steering sensitivity, or 1 while the player has not chosen one.
float steeringSensitivity(const Component& c);
// The bus's free paint (blue, green, red for buses 0, 1, 2).
Paint freePaint(int bus);
// The ownership key of bus 1 or 2 ("Car2", "Car3"); nullptr for bus 0 (always owned).
const IntKey* busKey(int bus);

// The whole catalogue, for the inspector, tests and the store dump.
struct KeyEntry {
    KeyType type;
    const char* name;
    const IntKey* intKey = nullptr;
    const FloatKey* floatKey = nullptr;
    const StringKey* stringKey = nullptr;
};
std::span<const KeyEntry> all();
const KeyEntry* find(std::string_view name);

}  // namespace Keys

}  // namespace pv
