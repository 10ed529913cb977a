#pragma once
// The build list and scene loading. A load takes effect after the current frame: the rest of the
// frame runs in the old scene.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

class Engine;
class Scene;

class SceneManager {
public:
    // Fills a new scene; throws EngineError (the load is then abandoned and the old scene stays).
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int sceneCountInBuildSettings() const { return int(buildList_.size()); }
    int indexOf(const std::string& name) const;
    std::string nameOf(int index) const;

    // False (and an error line) for a scene that is not in the build list.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    void reloadActiveScene();
    bool loadPending() const { return !pending_.empty(); }
    const std::string& pendingScene() const { return pending_; }

    std::string activeSceneName() const;
    int activeSceneIndex() const;

    // Code-built scenes (tests, fixtures) by name; they win over scene files.
    static void registerBuilder(const std::string& name, Builder b);
    static const Builder* builder(const std::string& name);
    // Scene files (set by the scene loader): builds `name` into the scene or throws.
    void setFileSource(std::function<void(const std::string& name, Scene&)> src) { fileSource_ = std::move(src); }
    const std::function<void(const std::string&, Scene&)>& fileSource() const { return fileSource_; }

    // Engine: takes the pending request.
    std::string takePending() { return std::exchange(pending_, std::string()); }

private:
    Engine& engine_;
    std::vector<std::string> buildList_;
    std::string pending_;
    std::function<void(const std::string&, Scene&)> fileSource_;
};

}  // namespace pv
