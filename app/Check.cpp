/*
 * Validates a content folder with an engine made only for the check, and turns the outcome into
 * printed lines and an exit status. Problems arrive by two routes, the validator's report or an
 * exception that carries its own list, and both fill the same vector, so the printing below works
 * the same for either.
 */
#include "app/Check.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"

namespace pv::app {

std::string defaultContentFolder() { return std::string(PARVOLO_SOURCE_DIR) + "/content"; }

int runCheck(const std::string& contentDir, std::ostream& out) {
    const std::string dir = contentDir.empty() ? defaultContentFolder() : contentDir;
    if (!std::filesystem::is_directory(dir)) {
        out << "check: no content folder at " << dir << "\n";
        return 2;
    }
    std::vector<SceneProblem> problems;
    std::vector<std::string> scenes;
    try {
        SceneLoader loader(dir);
        EngineOptions options;
        // The check is about content alone, so its engine is set up without the saved-game store.
        options.useStore = false;
        Engine engine(options);
        ContentReport r = validateContent(loader, engine);
        problems = std::move(r.problems);
        scenes = std::move(r.scenes);
    } catch (const SceneFileError& e) {
        problems = e.problems();  // the build list or the tag list itself
    }
    for (const auto& p : problems) out << p.text() << "\n";
    if (scenes.empty() && problems.empty()) {
        // Nothing was checked: a wrong folder must not pass as clean content.
        out << "check: no scenes to check in " << dir << " (scenes/build.json is missing or lists none)\n";
        return 2;
    }
    out << "check: " << scenes.size() << " scene" << (scenes.size() == 1 ? "" : "s") << ", " << problems.size()
        << " problem" << (problems.size() == 1 ? "" : "s") << "\n";
    // One problem among many good scenes is enough for status 1.
    return problems.empty() ? 0 : 1;
}

}  // namespace pv::app
