// Feeds arbitrary bytes to the scene loader as a scene file, then validates whatever it built. The
// loader must either build the scene or throw SceneFileError: no crash, no leak, no undefined
// behaviour, whatever the bytes. Includes and prefabs come from fuzz/content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const pv::SceneLoader loader(PARVOLO_FUZZ_CONTENT);
    pv::Scene scene(nullptr, "Fuzz", 0);
    try {
        loader.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", scene);
        std::vector<pv::SceneProblem> problems;
        pv::validateScene(scene, loader.tags(), "fuzz.json", problems);
    } catch (const pv::SceneFileError&) {
        if (scene.objectCount() != 0) __builtin_trap();  // a refused file leaves nothing behind
    }
    pv::Assets::clearCache();  // descriptions differ from run to run; keep memory flat
    return 0;
}
