#pragma once
// One loaded scene: the objects it owns, its roots in order, and lookups.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pv {

class SceneObject;
class Engine;

class Scene {
public:
    Scene(Engine* engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine* engine() const { return engine_; }

    // Creates an object (active) as a root or under parent. While the scene is running the new
    // object gets its callbacks at once.
    SceneObject* createObject(const std::string& name, SceneObject* parent = nullptr);
    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // Active objects only, hierarchy order (pre-order from the roots).
    SceneObject* find(const std::string& name) const;
    SceneObject* findWithTag(const std::string& tag) const;
    void findAllWithTag(const std::string& tag, std::vector<SceneObject*>& out) const;
    // Any object, hidden ones included: "Root/Child/Grandchild".
    SceneObject* findPath(const std::string& path) const;
    // Pre-order walk over every object (hidden ones included); return false from fn to stop.
    void forEach(const std::function<bool(SceneObject&)>& fn) const;

    // True once the engine has awakened it: activation changes then send callbacks.
    bool running() const { return running_; }

    // Engine internals
    void setRunning(bool r) { running_ = r; }
    std::unique_ptr<SceneObject> take(SceneObject* o);  // removes ownership (destroy, move scenes)
    void adopt(std::unique_ptr<SceneObject> o);          // takes ownership (persistent objects)
    void addRoot(SceneObject* o);
    void removeRoot(SceneObject* o);
    int rootIndexOf(const SceneObject* o) const;
    void setRootIndex(SceneObject* o, int index);
    std::vector<std::unique_ptr<SceneObject>> releaseAll();

private:
    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool running_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
};

}  // namespace pv
