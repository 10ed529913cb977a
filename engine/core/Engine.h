#pragma once
// The engine: owns the scenes, time, input, the store, the application, delayed calls and
// sequences, the subsystems, and runs one frame at a time in the documented order.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"  // findComponent<T> below needs the whole type (clang insists)
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/SceneManager.h"

namespace pv {

class Scene;
class SceneObject;
class Component;
class PreferenceStore;

struct EngineOptions {
    std::string dataDirectory;   // empty: the store stays in memory
    bool useStore = true;
};

class Engine {
public:
    explicit Engine(const EngineOptions& options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One whole frame of realDeltaSeconds of wall-clock time.
    void frame(double realDeltaSeconds);
    // Ends the run: flushes the store and destroys every scene (onDisable/onDestroy are sent).
    void shutdown();

    Log& log() { return log_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    PreferenceStore& store() { return *store_; }
    Application& application() { return app_; }
    SceneManager& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    const Clock& clock() const { return *clock_; }
    void setClock(std::unique_ptr<Clock> c) { clock_ = std::move(c); }

    // Window size in pixels (the player sets it before each frame; headless keeps 1280x720).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int w, int h) {
        screenWidth_ = w > 0 ? w : 1;
        screenHeight_ = h > 0 ? h : 1;
    }
    // What this frame shows; cleared before the systems' postLateUpdate fills it.
    RenderFrame& renderFrame() { return renderFrame_; }
    // Whether anything draws the frames: a runner without a window says no, and the cameras,
    // meshes and particles are then not collected (the UI still is: taps are routed through it).
    bool drawn() const { return drawn_; }
    void setDrawn(bool drawn) { drawn_ = drawn; }

    Scene* activeScene() { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }

    // Lookups over the active scene and the objects that survive loads (active objects only).
    SceneObject* find(const std::string& name) const;
    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    // Any object by its path of names, hidden ones and survivors included.
    SceneObject* findPath(const std::string& path) const;
    // First component of a registered type (by name) on an active object, hierarchy order.
    Component* findComponent(const std::string& typeName) const;
    template <class T>
    T* findComponent() const {
        for (Component* c : behaviours_)
            if (c && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // Creates an object in the active scene.
    SceneObject* createObject(const std::string& name, SceneObject* parent = nullptr);
    // Destroys at the end of this frame, or after `delay` seconds of game time.
    void destroy(SceneObject* obj, float delay = 0);
    void destroy(Component* c);
    void destroyImmediate(SceneObject* obj);
    void makePersistent(SceneObject* obj);

    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Internals used by objects and components.
    void objectActiveChanged(SceneObject& obj, bool active);
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c, bool enabled);
    // Every object of this engine by its tag (objects join when made, move on a new tag, leave
    // when freed).
    void indexTag(SceneObject& obj);
    void unindexTag(SceneObject& obj);
    // Frames drawn so far that had a scene.
    int64_t frames() const { return time_.frameCount; }
    size_t componentCount() const;

private:
    void applyPendingLoad();
    void awaken(Scene& scene);
    void runStarts();
    void fixedSteps();
    void processDestroys();
    void destroyNow(SceneObject* obj, bool sceneUnload);
    void destroyComponentNow(Component* c);
    void unloadScene(std::unique_ptr<Scene>& scene);
    void registerBehaviour(Component& c);
    void activate(Component& c);
    void deactivate(Component& c);
    template <class F>
    void call(Component& c, const char* what, F&& fn);
    // The tagged objects a walk of the active scene and then of the survivors would meet, in
    // that order (shown ones only: hidden or doomed objects and their children are skipped).
    const std::vector<SceneObject*>& shownWithTag(const std::string& tag) const;

    Log log_;
    Time time_;
    Input input_;
    Application app_;
    SceneManager scenes_;
    Scheduler scheduler_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<PreferenceStore> store_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // Before the scenes, so it outlives their objects.
    std::unordered_map<std::string, std::vector<SceneObject*>> tagged_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Component*> behaviours_;  // update order; null slots compacted at frame end
    bool behavioursHoles_ = false;
    std::vector<Ref<Component>> pendingStart_;
    struct Doomed {
        Ref<SceneObject> obj;
        Ref<Component> comp;
        double due;
    };
    std::vector<Doomed> doomed_;
    RenderFrame renderFrame_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    double fixedAccumulator_ = 0;
    bool shutDown_ = false;
    bool drawn_ = true;
};

}  // namespace pv
