/*
 * Owns a scene's objects and keeps a second list of raw pointers to its roots, in order. Lookups
 * start at those roots and descend through the transforms' children, so an object that cannot be
 * reached from a root is not found, though it is still owned. Code that re-parents objects or
 * moves them between scenes must keep both lists in step through addRoot, removeRoot, take and
 * adopt.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace pv {

Scene::Scene(Engine* engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    roots_.clear();
    // Children first is not needed: objects only hold raw links to each other.
    objects_.clear();
}

SceneObject* Scene::createObject(const std::string& name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(this, name);
    SceneObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    roots_.push_back(raw);
    if (parent) raw->transform().setParent(&parent->transform(), false);
    return raw;
}

namespace {
bool walk(SceneObject& o, const std::function<bool(SceneObject&)>& fn) {
    // A false from fn passes up through every level of the recursion and ends the whole walk, not
    // just this branch.
    if (!fn(o)) return false;
    // Copy: fn may not change the tree, but be safe against re-parenting during a walk.
    for (Transform* c : o.transform().children())
        if (!walk(*c->owner(), fn)) return false;
    return true;
}
bool walkActive(SceneObject& o, const std::function<bool(SceneObject&)>& fn) {
    // Returning true skips this object and everything below it, while the walk goes on with its
    // siblings.
    if (!o.activeInHierarchy() || o.destroyQueued()) return true;
    if (!fn(o)) return false;
    for (Transform* c : o.transform().children())
        if (!walkActive(*c->owner(), fn)) return false;
    return true;
}
// The first active object, in walk order, that `match` accepts.
template <class Roots, class Match>
SceneObject* firstActive(const Roots& roots, const Match& match) {
    SceneObject* found = nullptr;
    for (SceneObject* r : roots)
        if (!walkActive(*r, [&](SceneObject& o) {
                if (!match(o)) return true;
                found = &o;
                return false;
            }))
            break;
    return found;
}
}  // namespace

void Scene::forEach(const std::function<bool(SceneObject&)>& fn) const {
    for (SceneObject* r : roots_)
        if (!walk(*r, fn)) return;
}

SceneObject* Scene::find(const std::string& name) const {
    return firstActive(roots_, [&](const SceneObject& o) { return o.name == name; });
}

SceneObject* Scene::findWithTag(const std::string& tag) const {
    return firstActive(roots_, [&](const SceneObject& o) { return o.tag == tag; });
}

void Scene::findAllWithTag(const std::string& tag, std::vector<SceneObject*>& out) const {
    for (SceneObject* r : roots_) walkActive(*r, [&](SceneObject& o) {
            if (o.tag == tag) out.push_back(&o);
            return true;
        });
}

SceneObject* Scene::findPath(const std::string& path) const {
    // "A/B/C" splits into the root name "A" and the rest "B/C", which the root's transform
    // resolves. If several roots are called "A", one that lacks the rest is passed over and the
    // next is tried.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name != first || r->destroyQueued()) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return t->owner();
    }
    return nullptr;
}

// Hands over this one object; its children stay owned here. The result is null if this scene does
// not own it.
std::unique_ptr<SceneObject> Scene::take(SceneObject* o) {
    removeRoot(o);
    for (auto it = objects_.begin(); it != objects_.end(); ++it)
        if (it->get() == o) {
            auto p = std::move(*it);
            objects_.erase(it);
            return p;
        }
    return nullptr;
}

void Scene::adopt(std::unique_ptr<SceneObject> o) {
    o->scene_ = this;
    // The raw pointer has to be read before the move below, which leaves o null.
    if (!o->transform().parent()) roots_.push_back(o.get());
    objects_.push_back(std::move(o));
}

void Scene::addRoot(SceneObject* o) {
    if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

// Searched from the back: an object made with a parent joined the roots a moment before, so a
// file of many objects with children loads in time linear in its size. A root is listed once.
void Scene::removeRoot(SceneObject* o) {
    auto it = std::find(roots_.rbegin(), roots_.rend(), o);
    // A reverse iterator's base() points one element past it, so the step forward comes first: in
    // [A, B, C], a hit on B has its base at C, and the next one's base is B.
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

int Scene::rootIndexOf(const SceneObject* o) const {
    auto it = std::find(roots_.begin(), roots_.end(), o);
    return it == roots_.end() ? -1 : int(it - roots_.begin());
}

void Scene::setRootIndex(SceneObject* o, int index) {
    removeRoot(o);
    // The index counts positions after the removal. Moving A to 2 in [A, B, C] leaves [B, C],
    // where 2 is the end, giving [B, C, A]; larger values also land there and negative ones at the
    // front.
    index = std::clamp(index, 0, int(roots_.size()));
    roots_.insert(roots_.begin() + index, o);
}

std::vector<std::unique_ptr<SceneObject>> Scene::releaseAll() {
    roots_.clear();
    return std::move(objects_);
}

}  // namespace pv
