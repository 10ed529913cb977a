// Feeds arbitrary bytes to the headless script runner as a script. Parsing must accept it or
// refuse it with a line number and a reason: no crash, no undefined behaviour. An accepted script
// that runs only a few frames is then run on a small stage (a canvas with a button, a text, a
// slider, a toggle): running must report failures as FAIL lines, never crash or throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// Frames the script asks for, stopping early once it is more than `limit`.
double framesAsked(const pv::app::ScriptRunner& r, double limit) {
    double n = 0;
    for (const auto& c : r.commands()) {
        if (c.verb == "frames")
            n += std::strtod(c.args[0].c_str(), nullptr);
        else if (c.verb == "seconds")
            n += std::strtod(c.args[0].c_str(), nullptr) * 60.0 + 1;
        else if (c.verb == "tap" || c.verb == "key")
            n += 2;
        else if (c.verb == "press" || c.verb == "release")
            n += 1;
        if (n > limit) return n;
    }
    return n;
}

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
        if (framesAsked(runner, 120) > 120) return 0;
    }
    pv::TypeRegistry::instance().resetAllStatics();
    {
        pv::Engine engine;
        engine.scenes().setBuildList({stage});
        engine.scenes().loadScene(stage);
        pv::app::ScriptRunner runner(engine, out);
        if (!runner.parse(text, error)) __builtin_trap();  // the same text parses the same way
        runner.run();
    }
    pv::Assets::clearCache();
    return 0;
}
