#pragma once
// An object of the scene graph: a name, a tag, a layer, its own active flag, a transform and
// components. A hidden object's components get no callbacks.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace pv {

class Scene;
class Engine;
class SceneObject;

// An object's tag. It reads as its text; setting it keeps the engine's lookup by tag up to date,
// so finding "Player" does not walk the whole scene.
class ObjectTag {
public:
    explicit ObjectTag(SceneObject& owner) : owner_(owner) {}
    ObjectTag(const ObjectTag&) = delete;
    ObjectTag& operator=(const ObjectTag& other) { return *this = other.text_; }
    ObjectTag& operator=(std::string text);
    ObjectTag& operator=(const char* text) { return *this = std::string(text); }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const ObjectTag& a, const ObjectTag& b) { return a.text_ == b.text_; }
    friend bool operator==(const ObjectTag& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const ObjectTag& a, const char* b) { return a.text_ == b; }
    friend std::string operator+(const std::string& a, const ObjectTag& b) { return a + b.text_; }
    friend std::string operator+(const char* a, const ObjectTag& b) { return a + b.text_; }
    friend std::string operator+(const ObjectTag& a, const std::string& b) { return a.text_ + b; }
    friend std::string operator+(const ObjectTag& a, const char* b) { return a.text_ + b; }

private:
    SceneObject& owner_;
    std::string text_ = "Untagged";
};

class SceneObject : public Object {
public:
    SceneObject(Scene* scene, std::string name);
    ~SceneObject() override;

    std::string name;
    ObjectTag tag{*this};
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object; components get onEnable/onDisable (and onLoad the first time).
    void setActive(bool active);
    bool compareTag(const std::string& t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    Engine* engine() const;
    // Objects marked so survive every scene load.
    void dontDestroyOnLoad();
    bool persistent() const;

    // Components
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), std::type_index(typeid(T)));
        return raw;
    }
    // Adds a registered component type by name; nullptr when the name is unknown.
    Component* addComponent(const std::string& typeName);
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) return t;
        return nullptr;
    }
    Component* getComponent(const std::string& typeName) const;
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
        return out;
    }
    // This object, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->owner()->getComponent<T>()) return c;
        return nullptr;
    }
    // This object and its descendants in hierarchy order; hidden ones only when asked.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto v = getComponentsInChildren<T>(includeInactive);
        return v.empty() ? nullptr : v.front();
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Path of names from its root, joined by "/".
    std::string path() const;

    // Engine internals
    int rootIndex() const;
    void setRootIndex(int i);
    void leaveRoots();
    void joinRoots();
    void parentChanged();
    bool destroyQueued() const { return destroyQueued_; }

private:
    friend class Scene;
    friend class Engine;
    friend class ObjectTag;
    void attach(std::unique_ptr<Component> c, std::type_index type);
    void refreshActive(bool sendCallbacks);
    template <class T>
    static void collectInChildren(const SceneObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (const auto& c : o.components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
        for (Transform* ch : o.transform_.children()) collectInChildren<T>(*ch->owner(), includeInactive, out);
    }

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    // Where the engine's tag index holds this object (see Engine::findWithTag).
    Engine* taggedIn_ = nullptr;
    size_t tagSlot_ = 0;
};

}  // namespace pv
