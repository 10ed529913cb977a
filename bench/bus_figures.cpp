// The three buses of the garage on real Bullet: each prefab (content/prefabs/CityBus0..2.json) on a
// flat proving ground, 0-50 km/h, top speed, the stop from 50 km/h and the turning circle, then
// the table docs/buses.md lists. The figures come from fixed 1/60 s frames, so they are the same
// on any machine; the time is what one bus's set of measurements costs.
//
//   build/test/bench/bus_figures
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tests/support/BusProvingGround.h"

namespace pv {
namespace {

constexpr int kBuses = 3;
test::BusFigures figures[kBuses];
BusSettings tuning[kBuses];

void BM_BusFigures(benchmark::State& state) {
    const int bus = int(state.range(0));
    const std::string prefab = "CityBus" + std::to_string(bus);
    for (auto _ : state) figures[bus] = test::BusProvingGround::measure(prefab);
    tuning[bus] = *test::BusProvingGround(prefab).controller();
    const test::BusFigures& f = figures[bus];
    state.counters["s_0_50"] = f.seconds0To50;
    state.counters["top_kmh"] = f.topKmh;
    state.counters["stop_50_m"] = f.stopFrom50;
    state.counters["circle_m"] = f.turningCircle;
}

BENCHMARK(BM_BusFigures)->DenseRange(0, kBuses - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n| Bus | Mass | Power | Drive force | Brakes | Lock | Top speed | 0-50 km/h | Stop from 50 km/h | "
                "Turning circle |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (int b = 0; b < pv::kBuses; ++b) {
        const pv::BusSettings& s = pv::tuning[b];
        const pv::test::BusFigures& f = pv::figures[b];
        std::printf("| %d | %.1f t | %.0f kW | %.0f kN | %.0f kN | %.0f° | %.1f km/h | %.2f s | %.1f m | %.1f m |\n", b,
                    s.mass / 1000, s.enginePower / 1000, s.motorForce / 1000, s.brakeForce / 1000, s.steerAngle,
                    f.topKmh, f.seconds0To50, f.stopFrom50, f.turningCircle);
    }
    benchmark::Shutdown();
    return 0;
}
