#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv {

SceneObject::SceneObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {
    if (Engine* e = engine()) e->indexTag(*this);
}

SceneObject::~SceneObject() {
    if (taggedIn_) taggedIn_->unindexTag(*this);
}

ObjectTag& ObjectTag::operator=(std::string text) {
    if (text == text_) return *this;
    Engine* index = owner_.taggedIn_;
    if (index) index->unindexTag(owner_);
    text_ = std::move(text);
    if (index) index->indexTag(owner_);
    return *this;
}

Engine* SceneObject::engine() const { return scene_ ? scene_->engine() : nullptr; }

void SceneObject::dontDestroyOnLoad() {
    if (Engine* e = engine()) e->makePersistent(this);
}

bool SceneObject::persistent() const {
    Engine* e = engine();
    return e && scene_ == &e->persistentScene();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive(true);
}

void SceneObject::refreshActive(bool sendCallbacks) {
    bool parentActive = !transform_.parent() || transform_.parent()->owner()->activeInHierarchy_;
    bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine* e = engine();
    bool running = e && scene_ && scene_->running() && sendCallbacks;
    // Deactivation: this object's components first, then children; activation likewise top-down.
    if (running) e->objectActiveChanged(*this, now);
    for (Transform* c : std::vector<Transform*>(transform_.children())) c->owner()->refreshActive(sendCallbacks);
}

void SceneObject::attach(std::unique_ptr<Component> c, std::type_index type) {
    c->owner_ = this;
    c->type_ = TypeRegistry::instance().find(type);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (Engine* e = engine(); e && scene_->running() && activeInHierarchy_) e->componentAdded(*raw);
}

Component* SceneObject::addComponent(const std::string& typeName) {
    const TypeInfo* t = TypeRegistry::instance().find(typeName);
    if (!t || !t->create) return nullptr;
    auto c = t->create();
    Component* raw = c.get();
    attach(std::move(c), t->type);
    return raw;
}

Component* SceneObject::getComponent(const std::string& typeName) const {
    for (const auto& c : components_)
        if (!c->destroyQueued_ && TypeRegistry::instance().isA(c->typeInfo(), typeName)) return c.get();
    return nullptr;
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->owner()->name + "/" + p;
    return p;
}

int SceneObject::rootIndex() const { return scene_ ? scene_->rootIndexOf(this) : 0; }
void SceneObject::setRootIndex(int i) {
    if (scene_) scene_->setRootIndex(this, i);
}
void SceneObject::leaveRoots() {
    if (scene_) scene_->removeRoot(this);
}
void SceneObject::joinRoots() {
    if (scene_) scene_->addRoot(this);
}
void SceneObject::parentChanged() { refreshActive(true); }

}  // namespace pv
