#pragma once
// The build list and scene loading. A load takes effect after the current frame: the rest of the
// frame runs in the old scene.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pv {

class Engine;
class Scene;
class ScenePrefetch;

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
    // Scene files (set by the scene loader): builds `name` into the scene or throws, taking its
    // files from `ahead` when given.
    using FileSource = std::function<void(const std::string& name, Scene&, ScenePrefetch* ahead)>;
    void setFileSource(FileSource src) { fileSource_ = std::move(src); }
    const FileSource& fileSource() const { return fileSource_; }
    // Starts reading a scene's files ahead (set by the scene loader); null when it cannot.
    using PrefetchSource = std::function<std::shared_ptr<ScenePrefetch>(const std::string& name)>;
    void setPrefetchSource(PrefetchSource src) { prefetchSource_ = std::move(src); }

    // Reads the files of scene `name` ahead, on worker threads, for a load of it asked for later
    // (the loading bar starts it when it appears): the load then only builds. Nothing changes in
    // what the load builds or reports, a broken file included. One scene at a time: a prefetch
    // of another scene, or a load of any other, drops it. Does nothing for a scene not in the
    // build list or one built by code.
    void prefetchScene(const std::string& name);
    // The scene being read ahead; empty when none.
    const std::string& prefetchedScene() const { return prefetchName_; }
    // Drops every prefetch, waiting for its threads (the engine's shutdown).
    void dropPrefetch();

    // Engine: takes the pending request.
    std::string takePending() { return std::exchange(pending_, std::string()); }
    // Engine: the files of `name` for its load, read ahead or starting now. The prefetch stays
    // until the next load (its threads free the load's parsed files meanwhile).
    ScenePrefetch* aheadFor(const std::string& name);

private:
    Engine& engine_;
    std::vector<std::string> buildList_;
    std::string pending_;
    FileSource fileSource_;
    PrefetchSource prefetchSource_;
    std::string prefetchName_;
    std::shared_ptr<ScenePrefetch> prefetch_, spent_;
};

}  // namespace pv
