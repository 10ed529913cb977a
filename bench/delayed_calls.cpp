// Scheduling a delayed call with many already pending: one call scheduled, cancelled and drained
// per iteration while N others wait, for N = 1,000, 10,000 and 100,000. O(log n) shows as a cost
// that barely grows with N.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv {
namespace {

class Waiter : public Component {
public:
    void Tick() {}
};
PV_COMPONENT(Waiter) { t.op("Tick", &Waiter::Tick); }

void BM_ScheduleWithPending(benchmark::State& state) {
    const int pending = int(state.range(0));
    Engine engine;
    SceneManager::registerBuilder("Bench", [](Scene& s) {
        for (int i = 0; i < 101; ++i) s.createObject("Waiter " + std::to_string(i))->addComponent<Waiter>();
    });
    engine.scenes().setBuildList({"Bench"});
    engine.scenes().loadScene("Bench");
    engine.frame(1.0 / 60.0);
    std::vector<Waiter*> waiters;
    for (SceneObject* o : engine.activeScene()->roots()) waiters.push_back(o->getComponent<Waiter>());
    Scheduler& scheduler = engine.scheduler();
    // Spread over 100 owners, due in the far future, at different times.
    for (int i = 0; i < pending; ++i) scheduler.schedule(*waiters[size_t(i % 100)], "Tick", 1e6 + i, -1);
    Waiter& probe = *waiters[100];
    for (auto _ : state) {
        scheduler.schedule(probe, "Tick", 1e5, -1);
        scheduler.cancel(probe);
        scheduler.runDueCalls(1e5);  // pops the cancelled entry again
    }
    state.counters["pending"] = double(scheduler.pendingCount());
}
BENCHMARK(BM_ScheduleWithPending)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
