// The engine's own cost per frame, with nothing for the game to do: 0 and 2,000 active components
// whose update is empty, with every engine system (physics, UI, audio, render) in the frame.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv {
namespace {

class EmptyUpdate : public Component {
public:
    void update() override {}
};
PV_COMPONENT(EmptyUpdate) {}

void BM_EngineFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    Engine engine;
    SceneManager::registerBuilder("Bench", [count](Scene& s) {
        for (int i = 0; i < count; ++i) s.createObject("Object " + std::to_string(i))->addComponent<EmptyUpdate>();
    });
    engine.scenes().setBuildList({"Bench"});
    engine.scenes().loadScene("Bench");
    engine.frame(1.0 / 60.0);
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["components"] = double(engine.componentCount());
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
