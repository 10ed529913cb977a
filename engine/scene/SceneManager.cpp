/*
 * Holds scene load requests and the files read ahead for them. A load request only records a name
 * from the build list in pending_; the engine collects it later with takePending, so nothing is
 * built here. Reading ahead moves through two slots: prefetchScene fills prefetch_, and aheadFor
 * moves it to spent_ for the load that uses it. Builders registered by name live in one table
 * shared by every manager.
 */
#include "engine/scene/SceneManager.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"

namespace pv {

namespace {
std::map<std::string, SceneManager::Builder>& builders() {
    static std::map<std::string, SceneManager::Builder> b;
    return b;
}
}  // namespace

void SceneManager::registerBuilder(const std::string& name, Builder b) { builders()[name] = std::move(b); }

const SceneManager::Builder* SceneManager::builder(const std::string& name) {
    auto it = builders().find(name);
    return it == builders().end() ? nullptr : &it->second;
}

int SceneManager::indexOf(const std::string& name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

std::string SceneManager::nameOf(int index) const {
    if (index < 0 || index >= int(buildList_.size())) return {};
    return buildList_[size_t(index)];
}

bool SceneManager::loadScene(const std::string& name) {
    if (indexOf(name) < 0) {
        engine_.log().error("Scene '" + name +
                            "' couldn't be loaded because it has not been added to the build list.");
        return false;
    }
    // A second request before takePending replaces the first, so the last one wins.
    pending_ = name;
    return true;
}

bool SceneManager::loadScene(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        engine_.log().error("Scene with build index " + std::to_string(index) +
                            " couldn't be loaded because it is not in the build list.");
        return false;
    }
    pending_ = buildList_[size_t(index)];
    return true;
}

void SceneManager::reloadActiveScene() {
    std::string name = activeSceneName();
    if (!name.empty()) loadScene(name);
}

void SceneManager::prefetchScene(const std::string& name) {
    if (name == prefetchName_ && prefetch_) return;
    // Dropped before the checks below, so asking for an unlisted or code-built scene also ends the
    // current prefetch.
    prefetch_.reset();
    prefetchName_.clear();
    if (indexOf(name) < 0 || builder(name) || !prefetchSource_) return;
    prefetch_ = prefetchSource_(name);
    if (prefetch_) prefetchName_ = name;
}

void SceneManager::dropPrefetch() {
    prefetch_.reset();
    spent_.reset();
    prefetchName_.clear();
}

ScenePrefetch* SceneManager::aheadFor(const std::string& name) {
    spent_.reset();
    // The move leaves prefetch_ null, so the reset below only lets go of a prefetch of another
    // scene.
    if (prefetch_ && prefetchName_ == name) spent_ = std::move(prefetch_);
    else if (prefetchSource_) spent_ = prefetchSource_(name);
    prefetch_.reset();
    prefetchName_.clear();
    // spent_ keeps ownership: the pointer is valid until the next aheadFor or dropPrefetch.
    return spent_.get();
}

std::string SceneManager::activeSceneName() const {
    Scene* s = engine_.activeScene();
    return s ? s->name() : std::string();
}

int SceneManager::activeSceneIndex() const {
    Scene* s = engine_.activeScene();
    return s ? s->buildIndex() : -1;
}

}  // namespace pv
