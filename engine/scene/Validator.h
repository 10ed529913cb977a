#pragma once
// The content validator: loads scenes and reports, by file and object path, each reference field
// left empty that its component needs (fields registered optional may stay empty), each binding
// to an operation or component that is not there, and each tag not in the tag list. Load errors
// of a file are reported the same way. `parvolo --check` and the scene tests use it.
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"

namespace pv {

class Engine;
class Scene;

// Checks a built scene (usually one not yet running).
void validateScene(const Scene& scene, const TagList& tags, const std::string& file, std::vector<SceneProblem>& out);

// Loads one build-list scene into a scene of `engine` that never runs and checks it. Returns the
// files it used (relative to the content folder) through `filesRead`.
void validateBuildScene(const SceneLoader& loader, Engine& engine, const std::string& sceneName,
                        std::vector<SceneProblem>& out, std::vector<std::string>* filesRead = nullptr);

struct ContentReport {
    std::vector<std::string> scenes;  // build-list scenes checked, in order
    std::vector<SceneProblem> problems;
};

// Every scene of the build list, then every file under scenes/ that no listed scene uses (a scene
// file nobody loads is reported rather than skipped).
ContentReport validateContent(const SceneLoader& loader, Engine& engine);

}  // namespace pv
