#pragma once
// A fresh engine for one test: in-memory store (or a temporary directory), fixed 1/60 s frames,
// helpers to step frames and read the log.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv::test {

class HeadlessApp {
public:
    explicit HeadlessApp(const std::string& dataDir = "") {
        TypeRegistry::instance().resetAllStatics();
        EngineOptions o;
        o.dataDirectory = dataDir;
        engine_ = std::make_unique<Engine>(o);
        engine_->scenes().setBuildList({"Test", "Other"});
        // Two empty scenes to move between.
        SceneManager::registerBuilder("Test", [](Scene&) {});
        SceneManager::registerBuilder("Other", [](Scene&) {});
    }
    Engine& engine() { return *engine_; }
    Log& log() { return engine_->log(); }
    Scene& scene() { return *engine_->activeScene(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->frame(frameTime);
    }
    // Runs frames for about `seconds` of frame time.
    void run(double seconds) { step(int(seconds / frameTime + 0.5)); }

    // Registers `builder` as scene `name` and loads it (applied at the next frame).
    void loadBuilt(const std::string& name, SceneManager::Builder builder) {
        SceneManager::registerBuilder(name, std::move(builder));
        auto list = engine_->scenes().buildList();
        if (engine_->scenes().indexOf(name) < 0) {
            list.push_back(name);
            engine_->scenes().setBuildList(list);
        }
        engine_->scenes().loadScene(name);
        step();
    }

    double frameTime = 1.0 / 60.0;

private:
    std::unique_ptr<Engine> engine_;
};

// A fresh temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace pv::test
