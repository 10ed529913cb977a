/*
 * Gives typed access to the saved preferences and a table of their keys. Reads of numbers go
 * through a range check that repairs the stored value, while writes pass straight to the store.
 * all() and find() serve code that handles keys by name or in bulk, and paintKey(), freePaint()
 * and busKey() map a bus number to its keys.
 */
#include "game/core/Keys.h"

#include <array>
#include <cstdio>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace pv {

namespace Keys {
namespace {

// Each helper fills only the pointer that matches its type tag and leaves the other two null, so
// check the tag before using a pointer.
constexpr KeyEntry ik(const IntKey& k) { return {KeyType::Int, k.name, &k, nullptr, nullptr}; }
constexpr KeyEntry fk(const FloatKey& k) { return {KeyType::Float, k.name, nullptr, &k, nullptr}; }
constexpr KeyEntry sk(const StringKey& k) { return {KeyType::String, k.name, nullptr, nullptr, &k}; }

// clang-format off
constexpr std::array kAll{
    ik(Mode),      ik(Level),      ik(LevelCompleted), ik(Parking),        ik(LevelCompletedparking),
    ik(Cash),      ik(Cars),       ik(Car2),           ik(Car3),           ik(red),
    ik(green),     ik(purple),     ik(white),          ik(yellow),         ik(red_1),
    ik(blue_1),    ik(purple_1),   ik(white_1),        ik(yellow_1),       ik(green_2),
    ik(blue_2),    ik(purple_2),   ik(white_2),        ik(yellow_2),       ik(BuyParkingMode),
    ik(BuyFreeMode), ik(quality),  ik(Privacy),        ik(control),        fk(musicVol),
    fk(CurVol),    fk(sensitivity), ik(dayscount),     sk(lastgiftdatetime), ik(coins),
    fk(Maonnisiri),
};
// clang-format on

// Paint keys by bus and paint (Red, Green, Blue, Purple, White, Yellow); null where free.
constexpr std::array<std::array<const IntKey*, 6>, kBuses> kPaints{{
    {&red, &green, nullptr, &purple, &white, &yellow},
    {&red_1, nullptr, &blue_1, &purple_1, &white_1, &yellow_1},
    {nullptr, &green_2, &blue_2, &purple_2, &white_2, &yellow_2},
}};

}  // namespace

// Null means either a bus out of range or the paint that is free for that bus. Only bus is
// checked; paint must be one of the six columns of kPaints.
const IntKey* paintKey(int bus, Paint paint) {
    if (bus < 0 || bus >= kBuses) return nullptr;
    return kPaints[size_t(bus)][size_t(paint)];
}

// Must agree with the null cells of kPaints: column 2 (Blue) for bus 0, Green for bus 1, Red for
// bus 2. An unknown bus also gets Blue.
Paint freePaint(int bus) {
    switch (bus) {
        case 1: return Paint::Green;
        case 2: return Paint::Red;
        default: return Paint::Blue;
    }
}

// Bus 0 has no key, and its null result is the same as for an unknown number.
const IntKey* busKey(int bus) {
    switch (bus) {
        case 1: return &Car2;
        case 2: return &Car3;
        default: return nullptr;
    }
}

float steeringSensitivity(const Component& c) {
    float v = sensitivity.get(c);
    // The exact float comparison is meant: missing is a marker, not a measured value.
    return v == FloatKey::missing ? kDefaultSensitivity : v;
}

std::span<const KeyEntry> all() { return kAll; }

// Compares whole names, case included. The result points into the static table, so it stays valid;
// null means no such key.
const KeyEntry* find(std::string_view name) {
    for (const KeyEntry& e : kAll)
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace Keys

namespace {
// A value out of range is repaired where it is found: clamped, reported and saved back.
void reportClamped(Log* log, const char* key, const std::string& stored, const std::string& clamped) {
    // Without a log the repair is silent, but the callers still save the clamped value.
    if (log)
        log->warning(std::string("saved value of \"") + key + "\" is out of range (" + stored +
                     "); clamped to " + clamped + " and saved");
}
std::string floatText(float v) {
    char buf[32];
    // %g keeps the message short, 0.1 where std::to_string would give 0.100000; its longest result
    // fits easily in 32 characters.
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
}  // namespace

// A read can write: a value that accepts() refuses is clamped, reported and stored, so the bad
// value does not remain for the next read.
int IntKey::get(PreferenceStore& store, Log* log) const {
    int v = store.GetInt(name);
    if (accepts(v)) return v;
    int c = clamp(v);
    reportClamped(log, name, std::to_string(v), std::to_string(c));
    store.SetInt(name, c);
    return c;
}
// Uses the component's own store and log, so a repair is reported there.
int IntKey::get(const Component& c) const { return get(c.store(), &c.log()); }
// No range check here; a value out of range is stored as it is and repaired by the next get().
void IntKey::set(PreferenceStore& store, int value) const { store.SetInt(name, value); }
bool IntKey::exists(PreferenceStore& store) const { return store.HasKey(name); }

float FloatKey::get(PreferenceStore& store, Log* log) const {
    float v = store.GetFloat(name);
    if (accepts(v)) return v;
    float c = clamp(v);
    reportClamped(log, name, floatText(v), floatText(c));
    store.SetFloat(name, c);
    return c;
}
float FloatKey::get(const Component& c) const { return get(c.store(), &c.log()); }
void FloatKey::set(PreferenceStore& store, float value) const { store.SetFloat(name, value); }
bool FloatKey::exists(PreferenceStore& store) const { return store.HasKey(name); }

// Strings have no range to check, so this takes no log and never writes back.
std::string StringKey::get(PreferenceStore& store) const { return store.GetString(name); }
void StringKey::set(PreferenceStore& store, const std::string& value) const { store.SetString(name, value); }
bool StringKey::exists(PreferenceStore& store) const { return store.HasKey(name); }

}  // namespace pv
