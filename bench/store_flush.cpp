// The store's flush: unchanged (must make no system call at all), changed and changed back (the
// file is serialised and compared, still no system call), and a real atomic save for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/FaultyFileSystem.h"

namespace pv {
namespace {

// A store with the game's usual number of keys, opened on a fresh temporary folder.
struct Fixture {
    Fixture() : store(nullptr, &fs) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "parvolo-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
        store.open(dir);
        for (int i = 0; i < 40; ++i) store.SetInt("key" + std::to_string(i), i * 100);
        store.SetFloat("musicVol", 0.8f);
        store.SetString("lastgiftdatetime", "Tuesday, 3 June 2025");
        store.flush();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    test::FaultyFileSystem fs;
    PreferenceStore store;
    std::string dir;
};

void BM_StoreFlushUnchanged(benchmark::State& state) {
    Fixture f;
    const int before = f.fs.calls;
    for (auto _ : state) {
        f.store.SetFloat("musicVol", 0.8f);  // what the volume controls do every frame
        f.store.Save();
        benchmark::DoNotOptimize(f.store.flush());
    }
    state.counters["syscalls"] = double(f.fs.calls - before);
}
BENCHMARK(BM_StoreFlushUnchanged);

void BM_StoreFlushChangedBack(benchmark::State& state) {
    Fixture f;
    const int before = f.fs.calls;
    for (auto _ : state) {
        f.store.SetInt("key1", 1);
        f.store.SetInt("key1", 100);
        benchmark::DoNotOptimize(f.store.flush());
    }
    state.counters["syscalls"] = double(f.fs.calls - before);
}
BENCHMARK(BM_StoreFlushChangedBack)->Unit(benchmark::kMicrosecond);

void BM_StoreSaveChanged(benchmark::State& state) {
    Fixture f;
    int32_t v = 0;
    const int before = f.fs.calls;
    for (auto _ : state) {
        f.store.SetInt("Cash", ++v);
        benchmark::DoNotOptimize(f.store.flush());
    }
    state.counters["syscalls/save"] = double(f.fs.calls - before) / double(state.iterations());
}
BENCHMARK(BM_StoreSaveChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
