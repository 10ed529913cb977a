// Loading a scene file in proportion to its size: one flat array of N objects, and N objects each
// with a child and a component, for N = 1,000, 10,000 and 100,000. Linear loading shows as a time
// per object that stays the same as N grows (the reported complexity is O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace pv {
namespace {

std::string flatObjects(int n, bool withChildren) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < n; ++i) {
        if (i) text += ", ";
        text += R"({"name": "o)" + std::to_string(i) + R"(")";
        if (withChildren)
            text +=
                R"(, "transform": {"position": [1, 2, 3]}, "components": [{"component": "BoxCollider", "size": [1, 2, 1]}], )"
                R"("children": [{"name": "c"}])";
        text += "}";
    }
    return text + "]}";
}

void loadObjects(benchmark::State& state, bool withChildren) {
    const int n = int(state.range(0));
    const std::string text = flatObjects(n, withChildren);
    const SceneLoader loader(std::string(PARVOLO_SOURCE_DIR) + "/tests/data");
    for (auto _ : state) {
        Scene scene(nullptr, "Flat", 0);
        loader.loadText(text, "flat.json", scene);
        benchmark::DoNotOptimize(scene.objectCount());
    }
    state.SetComplexityN(n);
    state.counters["bytes"] = double(text.size());
}

void BM_FlatArray(benchmark::State& state) {
    loadObjects(state, false);
}
void BM_ObjectsWithChildren(benchmark::State& state) {
    loadObjects(state, true);
}

BENCHMARK(BM_FlatArray)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsWithChildren)
    ->RangeMultiplier(10)
    ->Range(1000, 50000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
