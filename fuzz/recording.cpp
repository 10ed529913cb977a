// Feeds arbitrary bytes to the recording reader, as if they were a file given to --replay. Reading
// must accept the file or refuse it with a line number and a reason: no crash, no undefined
// behaviour. An accepted recording writes back as text that reads back the same. It is then
// replayed (its first 300 frames, on the script fuzzer's stage, its content hash made to match):
// the replay must finish with a status, whatever the inputs, the store and the hashes say.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Replay.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace {

const char* const stage = "Script Stage";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const pv::SceneLoader loader(PARVOLO_FUZZ_CONTENT);
    static const uint64_t content = pv::contentHash(PARVOLO_FUZZ_CONTENT);
    static const std::string file = "/tmp/parvolo-fuzz-recording-" + std::to_string(::getpid()) + ".rec";
    static const bool registered = [] {
        pv::SceneManager::registerBuilder(stage, [](pv::Scene& s) { loader.loadFile("ScriptStage.json", s); });
        return true;
    }();
    (void)registered;

    pv::Recording r;
    std::string error;
    if (!pv::Recording::parse(std::string(reinterpret_cast<const char*>(data), size), r, error)) {
        if (!error.starts_with("line ")) __builtin_trap();
        return 0;
    }
    const std::string text = r.text();
    pv::Recording again;
    if (!pv::Recording::parse(text, again, error) || again.text() != text) __builtin_trap();

    // Short enough to play, on content it matches.
    r.content = content;
    r.scene = stage;
    r.endFrame = std::min<int64_t>(r.endFrame, 300);
    while (!r.events.empty() && r.events.back().frame > r.endFrame) r.events.pop_back();
    while (!r.hashes.empty() && r.hashes.back().frame > r.endFrame) r.hashes.pop_back();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << r.text();
    pv::TypeRegistry::instance().resetAllStatics();
    {
        pv::Engine engine;
        engine.scenes().setBuildList({stage});
        std::ostringstream out;
        int status = pv::app::runReplay(engine, file, PARVOLO_FUZZ_CONTENT, out);
        if (status < 0 || status > 2) __builtin_trap();
    }
    pv::Assets::clearCache();
    return 0;
}
