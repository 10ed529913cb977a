#pragma once
// A subsystem that plugs into the frame (physics, UI routing, audio, render collection, ...).
// Systems register a factory once; every Engine makes one of each.
#include <functional>
#include <memory>
#include <string>

namespace pv {

class Engine;
class Scene;
class SceneObject;
class Component;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each hook.
    virtual int order() const { return 0; }
    virtual void sceneUnloading(Scene&) {}
    // The new scene's objects exist but have had no callbacks yet.
    virtual void sceneLoaded(Scene&) {}
    // Once per fixed step, after the components' physicsUpdate.
    virtual void fixedStep(float dt) {}
    // After the fixed steps, before the components' update (the UI routes pointers here).
    virtual void preUpdate() {}
    // After lateUpdate: collect what to draw and to play.
    virtual void postLateUpdate() {}
    virtual void endFrame() {}
    // A full-screen overlay of this system (an ad) is up: the game behind it is held, and each
    // frame runs only heldFrame() of every system and heldUpdate() of the components.
    virtual bool holdsGame() const { return false; }
    virtual void heldFrame(double realDt) {}
    virtual void objectActiveChanged(SceneObject&, bool active) {}
    // Just before the object (and, separately, each of its components) loses its handles.
    virtual void objectDestroying(SceneObject&) {}
    virtual void componentDestroying(Component&) {}
};

using SystemFactory = std::function<std::unique_ptr<EngineSystem>(Engine&)>;
bool registerEngineSystem(const std::string& name, SystemFactory factory);

}  // namespace pv
