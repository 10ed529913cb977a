#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle hooks below, each one
// guarded, in the frame order: pending scene load -> onLoad/onEnable/onStart of what is new ->
// fixed steps (physicsUpdate, physics, contact callbacks) -> update -> due delayed calls and timed
// sequences -> lateUpdate -> render -> deferred destroys.
#include <source_location>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace pv {

class SceneObject;
class Transform;
class Engine;
class Collider;
struct Collision;
struct TypeInfo;
class Log;
class Time;
class Input;
class PreferenceStore;
class Application;
class SceneManager;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Lifecycle, overridden by components that need them.
    virtual void onLoad() {}          // first time its object is active in a loaded scene
    virtual void onEnable() {}
    virtual void onStart() {}         // once, before its first update
    // The defaults of the three per-frame hooks do nothing and tell the engine so, which then
    // stops calling them on this component (most of a city has no per-frame work). An override
    // therefore never calls them.
    virtual void update() { idle_ |= IdleUpdate; }
    virtual void lateUpdate() { idle_ |= IdleLateUpdate; }
    virtual void physicsUpdate() { idle_ |= IdlePhysicsUpdate; }  // each fixed step of 0.02 s of game time
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(Collision& collision) {}
    virtual void onCollisionStay(Collision& collision) {}
    virtual void onCollisionExit(Collision& collision) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(const std::string& t) const;
    // Registered type name ("" for unregistered components).
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return type_; }

    // Engine services.
    Log& log() const;
    Time& time() const;
    Input& input() const;
    PreferenceStore& store() const;
    Application& application() const;
    SceneManager& scenes() const;

    // Delayed calls of this component's own registered operations, counted in game time.
    void callLater(const std::string& operation, float delaySeconds);
    void callRepeating(const std::string& operation, float delaySeconds, float periodSeconds);
    void cancelCalls();
    void cancelCalls(const std::string& operation);
    bool isCallPending(const std::string& operation) const;
    bool isCallPending() const;

    // Timed sequences (coroutines). They stop when the object is hidden or destroyed.
    SequenceId startSequence(Sequence seq);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    // Runs fn under the engine's guard: an engine error ends it with one debug line naming this
    // component and the operation. Without a name the operation is the function the call is
    // written in, which is the name the type registers it under.
    template <class F>
    bool guarded(std::string_view operation, F&& fn);
    template <class F>
    bool guarded(F&& fn, std::source_location where = std::source_location::current());

    bool loaded() const { return loaded_; }
    bool started() const { return started_; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class TypeRegistry;
    friend class Scheduler;
    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool loaded_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable sent without a matching onDisable
    bool destroyQueued_ = false;
    int sequences_ = 0;          // running sequences (skips the stop walk when 0)
    int slot_ = -1;              // index in the engine's update list
    enum : unsigned char { IdleUpdate = 1, IdleLateUpdate = 2, IdlePhysicsUpdate = 4 };
    unsigned char idle_ = 0;     // per-frame hooks found to be the empty defaults
};

}  // namespace pv

#include "engine/core/Guard.h"

template <class F>
bool pv::Component::guarded(std::string_view operation, F&& fn) {
    return pv::guard(log(), typeName(), operation, std::forward<F>(fn));
}

template <class F>
bool pv::Component::guarded(F&& fn, std::source_location where) {
    return pv::guard(log(), typeName(), pv::functionName(where.function_name()), std::forward<F>(fn));
}
