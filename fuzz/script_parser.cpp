// Feeds arbitrary bytes to the headless script runner as a script. Parsing must accept it or
// refuse it with a line number and a reason: no crash, no undefined behaviour. An accepted script is
// then run on a small stage (a canvas with a button, a text, a slider, a toggle) for at most 120
// frames, long waits included (the commands past the budget run without frames): running must
// report failures as FAIL lines, never crash or throw.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace {

const char* const stage = "Script Stage";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pv::Engine parsing;  // parsing reads the type registry only
    static const pv::SceneLoader loader(PARVOLO_FUZZ_CONTENT);
    static const bool registered = [] {
        pv::SceneManager::registerBuilder(stage,
                                          [](pv::Scene& s) { loader.loadFile("ScriptStage.json", s); });
        return true;
    }();
    (void)registered;

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    std::string error;
    {
        pv::app::ScriptRunner runner(parsing, out);
        if (!runner.parse(text, error)) {
            if (!error.starts_with("line ")) __builtin_trap();
            return 0;
        }
        int last = 0;
        for (const auto& c : runner.commands()) {
            if (c.line <= last || c.verb.empty()) __builtin_trap();
            last = c.line;
        }
    }
    pv::TypeRegistry::instance().resetAllStatics();
    {
        pv::Engine engine;
        engine.scenes().setBuildList({stage});
        engine.scenes().loadScene(stage);
        pv::app::ScriptRunner runner(engine, out);
        if (!runner.parse(text, error)) __builtin_trap();  // the same text parses the same way
        // Long waits are played too: past 120 frames the commands run without frames.
        runner.frameBudget = 120;
        runner.run();
    }
    pv::Assets::clearCache();
    return 0;
}
