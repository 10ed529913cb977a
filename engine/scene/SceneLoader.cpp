#include "engine/scene/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"

namespace pv {

std::string SceneProblem::text() const {
    std::string s = file;
    if (!jsonPath.empty()) s += ": " + jsonPath;
    if (!objectPath.empty()) s += " (object " + objectPath + ")";
    return s + ": " + message;
}

namespace {
std::string joinProblems(const std::vector<SceneProblem>& ps) {
    std::string s;
    for (const auto& p : ps) s += (s.empty() ? "" : "\n") + p.text();
    return s;
}
}  // namespace

SceneFileError::SceneFileError(std::vector<SceneProblem> problems)
    : EngineError(joinProblems(problems)), problems_(std::move(problems)) {}

}  // namespace pv
