#include "game/core/Keys.h"

#include <array>
#include <mutex>
#include <set>
#include <stdexcept>

#if __has_include("engine/platform/PreferenceStore.h")
#include "engine/platform/PreferenceStore.h"
#define PV_KEYS_HAVE_STORE 1
#endif

namespace pv {

namespace Keys {
namespace {

constexpr KeyEntry ik(const IntKey& k) { return {KeyType::Int, k.name, &k, nullptr, nullptr}; }
constexpr KeyEntry fk(const FloatKey& k) { return {KeyType::Float, k.name, nullptr, &k, nullptr}; }
constexpr KeyEntry sk(const StringKey& k) { return {KeyType::String, k.name, nullptr, nullptr, &k}; }

constexpr std::array kAll{
    ik(Mode),      ik(Level),      ik(LevelCompleted), ik(Parking),        ik(LevelCompletedparking),
    ik(Cash),      ik(Cars),       ik(Car2),           ik(Car3),           ik(red),
    ik(green),     ik(purple),     ik(white),          ik(yellow),         ik(red_1),
    ik(blue_1),    ik(purple_1),   ik(white_1),        ik(yellow_1),       ik(green_2),
    ik(blue_2),    ik(purple_2),   ik(white_2),        ik(yellow_2),       ik(BuyParkingMode),
    ik(BuyFreeMode), ik(quality),  ik(Privacy),        ik(control),        fk(musicVol),
    fk(CurVol),    ik(dayscount),  sk(lastgiftdatetime), ik(coins),        fk(Maonnisiri),
};

// Paint keys by bus and paint (Red, Green, Blue, Purple, White, Yellow); null where free.
constexpr std::array<std::array<const IntKey*, 6>, kBuses> kPaints{{
    {&red, &green, nullptr, &purple, &white, &yellow},
    {&red_1, nullptr, &blue_1, &purple_1, &white_1, &yellow_1},
    {nullptr, &green_2, &blue_2, &purple_2, &white_2, &yellow_2},
}};

}  // namespace

const IntKey* paintKey(int bus, Paint paint) {
    if (bus < 0 || bus >= kBuses) return nullptr;
    return kPaints[size_t(bus)][size_t(paint)];
}

Paint freePaint(int bus) {
    switch (bus) {
        case 1: return Paint::Green;
        case 2: return Paint::Red;
        default: return Paint::Blue;
    }
}

const IntKey* busKey(int bus) {
    switch (bus) {
        case 1: return &Car2;
        case 2: return &Car3;
        default: return nullptr;
    }
}

std::span<const KeyEntry> all() { return kAll; }

const KeyEntry* find(std::string_view name) {
    for (const KeyEntry& e : kAll)
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace Keys

#ifndef PV_KEYS_HAVE_STORE
// Until the store lands every access fails loudly rather than pretending.
int IntKey::get(PreferenceStore&) const { throw std::logic_error("no store"); }
void IntKey::set(PreferenceStore&, int) const { throw std::logic_error("no store"); }
bool IntKey::exists(PreferenceStore&) const { throw std::logic_error("no store"); }
float FloatKey::get(PreferenceStore&) const { throw std::logic_error("no store"); }
void FloatKey::set(PreferenceStore&, float) const { throw std::logic_error("no store"); }
bool FloatKey::exists(PreferenceStore&) const { throw std::logic_error("no store"); }
std::string StringKey::get(PreferenceStore&) const { throw std::logic_error("no store"); }
void StringKey::set(PreferenceStore&, const std::string&) const { throw std::logic_error("no store"); }
bool StringKey::exists(PreferenceStore&) const { throw std::logic_error("no store"); }
#endif

}  // namespace pv
