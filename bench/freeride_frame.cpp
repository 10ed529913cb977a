// One frame of free ride in the real "SampleScene 3": the whole city, 23 traffic cars with their
// look-ahead rays, 40 pedestrians, 40 coins, the HUD and mini-map, and the bus driving round a
// block on its wheel rays. A frame is everything but drawing: game logic, the engine's systems
// and the physics step(s) that fall in it; the second case also collects the draw lists a window
// reads (headless runs skip that). Reported as the median and the 99th percentile of the
// frames measured, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/Scenes.h"

namespace pv {
namespace {

// `drawn`: the frame also collects what a window would draw (cameras, meshes, particles).
void freeRideFrame(benchmark::State& state, bool drawn) {
    Engine engine;
    engine.setDrawn(drawn);
    installContent(engine, std::string(PARVOLO_SOURCE_DIR) + "/content");
    engine.store().SetInt("Cars", 0);
    engine.scenes().loadScene(Scenes::FreeRide);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0);
    // Drive: throttle on, a touch of steering now and then, so the bus rolls, turns and brakes.
    std::vector<double> frameMicros;
    frameMicros.reserve(1 << 16);
    int frame = 0;
    for (auto _ : state) {
        Input& in = engine.input();
        if (frame % 600 == 0) in.keyDown("up");
        if (frame % 600 == 240) in.keyDown("left");
        if (frame % 600 == 300) in.keyUp("left");
        if (frame % 600 == 420) in.keyUp("up");
        if (frame % 600 == 430) in.keyDown("down");
        if (frame % 600 == 520) in.keyUp("down");
        auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        auto t1 = std::chrono::steady_clock::now();
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        frameMicros.push_back(us);
        state.SetIterationTime(us * 1e-6);
        ++frame;
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    auto at = [&](double q) {
        return frameMicros.empty() ? 0.0 : frameMicros[size_t(q * double(frameMicros.size() - 1))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["components"] = double(engine.componentCount());
}
void BM_FreeRideFrame(benchmark::State& state) {
    freeRideFrame(state, false);
}
void BM_FreeRideFrameWithDrawLists(benchmark::State& state) {
    freeRideFrame(state, true);
}
BENCHMARK(BM_FreeRideFrame)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeRideFrameWithDrawLists)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
