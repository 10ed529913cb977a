// Feeds arbitrary bytes to the store's file parser, as if they were the saved game found at start.
// The parser must accept the file or call it damaged with a reason: no crash, no undefined
// behaviour. A refused file changes no value. An accepted one writes back as a file that reads
// back to the same values and writes the same bytes again, so a load and a save never drift.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pv::PreferenceStore;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PreferenceStore store;  // in memory: parsing touches no file
    store.SetInt("before", 7);
    std::string why;
    if (store.parse(bytes, why) != PreferenceStore::ParseResult::Ok) {
        if (why.empty()) __builtin_trap();                                       // a refusal says why
        if (store.size() != 1 || store.GetInt("before") != 7) __builtin_trap();  // and keeps the values
        return 0;
    }
    const std::string written = store.serialize();
    PreferenceStore again;
    if (again.parse(written, why) != PreferenceStore::ParseResult::Ok) __builtin_trap();
    if (again.size() != store.size() || again.serialize() != written) __builtin_trap();
    return 0;
}
