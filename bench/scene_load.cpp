// Cold scene loads in a fresh process, the way a player meets them: each scene of the build list
// (the boot scene aside) is loaded by a new copy of this program, with nothing made yet, and
// then played headless for ten seconds of game time with the bus driving. Reported per scene:
//
// - load: from asking for the scene to the end of its first frame (what the loading bar waits for);
// - process: the child's wall time from its start to the end of that first frame, content
//   installed and every static initialiser included;
// - peak memory: the child's peak resident memory over the load and the ten seconds of play.
//
// A second case opens each gameplay scene the way the menu does: the menu is loaded, its loading
// bar shown with the store's "Mode" set, and frames run until the scene is up. Reported: the
// longest frame from the bar's appearance to the end of the scene's first frame (the one that
// loads it, as the files are read ahead while the bar fills).
//
// Run with `build/test/bench/scene_load [--benchmark_repetitions=N]`; the table at the end gives
// each figure against its budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/support/GameBench.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Startloading.h"

namespace pv::bench {
namespace {

constexpr double loadBudgetMs = 200;
constexpr double memoryBudgetMb = 150;
constexpr int playFrames = 600;

const Clock::time_point processStart = Clock::now();  // as early as a static can be

// The child: loads `scene` once, writes "load_ms process_ms" to `out`, plays on and exits.
int loadChild(const std::string& scene, const std::string& out) {
    auto engine = freshEngine();
    preparePlayer(engine->store(), scene, 1);
    auto t0 = Clock::now();
    engine->scenes().loadScene(scene);
    engine->frame(1.0 / 60.0);
    const double loadMs = microsSince(t0) / 1000.0, processMs = microsSince(processStart) / 1000.0;
    if (engine->scenes().activeSceneName() != scene) return 3;
    for (long f = 0; f < playFrames; ++f) {
        drive(engine->input(), f);
        engine->frame(1.0 / 60.0);
    }
    std::ofstream(out) << loadMs << " " << processMs << "\n";
    return 0;
}

// The child: opens `scene` from the menu's loading bar, writes "longest_ms load_frame_ms" to `out`.
int barChild(const std::string& scene, const std::string& out) {
    auto engine = freshEngine();
    preparePlayer(engine->store(), scene, 1);
    engine->scenes().loadScene(Scenes::MainMenu);
    for (int f = 0; f < 2; ++f) engine->frame(1.0 / 60.0);
    SceneObject* bar = nullptr;
    engine->activeScene()->forEach([&](SceneObject& o) {
        if (o.getComponent<Startloading>()) bar = &o;
        return !bar;
    });
    if (!bar) return 4;
    bar->setActive(true);
    double longest = 0, last = 0;
    for (int f = 0; f < 1200 && engine->scenes().activeSceneName() != scene; ++f) {
        auto t0 = Clock::now();
        engine->frame(1.0 / 60.0);
        last = microsSince(t0) / 1000.0;
        longest = std::max(longest, last);
    }
    if (engine->scenes().activeSceneName() != scene) return 3;
    std::ofstream(out) << longest << " " << last << "\n";
    return 0;
}

void barLoad(benchmark::State& state, const std::string& scene) {
    TempFolder tmp;
    const std::string out = tmp.path() + "/bar.txt";
    std::vector<double> longest, loadFrame;
    for (auto _ : state) {
        ChildRun run = runSelf({"--bar-child", scene, out});
        double l = 0, f = 0;
        std::ifstream in(out);
        if (!run.ok || !(in >> l >> f)) {
            state.SkipWithError(("the child could not open " + scene + " from the loading bar").c_str());
            break;
        }
        longest.push_back(l);
        loadFrame.push_back(f);
        state.SetIterationTime(l / 1000.0);
    }
    if (longest.empty()) return;
    state.counters["longest_ms"] = percentiles(longest).median;
    state.counters["load_frame_ms"] = percentiles(loadFrame).median;
    report("Longest frame, bar to " + scene + " (headless)", percentiles(longest).median, "ms");
}

void coldLoad(benchmark::State& state, const std::string& scene) {
    TempFolder tmp;
    const std::string out = tmp.path() + "/load.txt";
    std::vector<double> load, process, rss;
    for (auto _ : state) {
        ChildRun run = runSelf({"--load-child", scene, out});
        double loadMs = 0, processMs = 0;
        std::ifstream in(out);
        if (!run.ok || !(in >> loadMs >> processMs)) {
            state.SkipWithError(("the child could not load " + scene).c_str());
            break;
        }
        load.push_back(loadMs);
        process.push_back(processMs);
        rss.push_back(double(run.maxRssKb) / 1024.0);
        state.SetIterationTime(loadMs / 1000.0);
    }
    if (load.empty()) return;
    state.counters["load_ms"] = percentiles(load).median;
    state.counters["process_ms"] = percentiles(process).median;
    state.counters["peak_MB"] = percentiles(rss).median;
    report("Load/" + scene + " (fresh process)", percentiles(load).median, "ms", loadBudgetMs);
    report("Start to first frame/" + scene, percentiles(process).median, "ms");
    report("Peak memory/" + scene + " (load + 10 s)", percentiles(rss).median, "MB", memoryBudgetMb);
}

}  // namespace
}  // namespace pv::bench

int main(int argc, char** argv) {
    using namespace pv::bench;
    if (argc == 4 && std::string(argv[1]) == "--load-child") return loadChild(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--bar-child") return barChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    for (const auto& s : buildScenes())
        if (s != pv::Scenes::Boot)
            benchmark::RegisterBenchmark(("ColdLoad/" + s).c_str(), [s](benchmark::State& st) { coldLoad(st, s); })
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    for (const auto& s : buildScenes())
        if (isGameplay(s))
            benchmark::RegisterBenchmark(("BarLoad/" + s).c_str(), [s](benchmark::State& st) { barLoad(st, s); })
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}
