/*
 * Drives components through their callbacks, from load to destruction, inside a fixed frame order.
 * A game frame advances time, swaps in a requested scene, sends first starts, runs fixed steps and
 * updates, collects the picture, and only then frees doomed objects. The shared state is the
 * update list `behaviours_`, where each component remembers its slot. Callbacks may add or destroy
 * components in the middle of a pass, so loops go by index, removal leaves a null slot, and holes
 * are closed only at the end of a game frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <map>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"

namespace pv {

namespace {
// A function-local static is built on first use, so a registration made during static
// initialisation of another source file finds a ready map.
std::map<std::string, SystemFactory>& systemFactories() {
    static std::map<std::string, SystemFactory> f;
    return f;
}
}  // namespace

// Registering a name again replaces its factory. Engines already built keep the systems they have.
// The constant result lets a registration serve as the initialiser of a static variable.
bool registerEngineSystem(const std::string& name, SystemFactory factory) {
    systemFactories()[name] = std::move(factory);
    return true;
}

Engine::Engine(const EngineOptions& options)
    : app_(log_), scenes_(*this), scheduler_(log_), clock_(std::make_unique<SystemClock>()) {
    // The store object exists even when it is not opened, since `store()` dereferences it without
    // a check. It is made before the factories run because they receive this engine.
    store_ = std::make_unique<PreferenceStore>(&log_);
    if (options.useStore && !options.dataDirectory.empty()) store_->open(options.dataDirectory);
    persistent_ = std::make_unique<Scene>(this, "DontDestroyOnLoad", -1);
    persistent_->setRunning(true);
    // A factory may return null to leave its system out. Factories run in name order, so
    // `system<T>()` called from one finds only systems with earlier names.
    for (auto& [name, f] : systemFactories())
        if (auto s = f(*this)) systems_.push_back(std::move(s));
    // The stable sort keeps name order among systems with equal `order()`, so hooks run in the
    // same sequence on every run.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

Engine::~Engine() {
    shutdown();
    // Objects that outlive the engine (a scene a test made on its own) must not reach back.
    for (auto& [tag, list] : tagged_)
        for (SceneObject* o : list) o->taggedIn_ = nullptr;
}

// The flag is set first, so a nested call returns at once and later frames do nothing. Systems are
// dropped last because unloading still notifies them, and the store is flushed after the scenes so
// that values written in `onDisable` or `onDestroy` are saved.
void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    scenes_.dropPrefetch();
    if (active_) unloadScene(active_);
    if (persistent_) unloadScene(persistent_);
    scheduler_.clear();
    if (store_ && store_->isOpen()) store_->flush();
    systems_.clear();
}

template <class F>
void Engine::call(Component& c, const char* what, F&& fn) {
    guard(log_, c.typeName(), what, std::forward<F>(fn));
}

size_t Engine::componentCount() const {
    return size_t(std::count_if(behaviours_.begin(), behaviours_.end(), [](Component* c) { return c != nullptr; }));
}

// ---- frame ----------------------------------------------------------------------------------

void Engine::frame(double realDt) {
    if (shutDown_) return;
    // Written as a negated test so that NaN is caught along with negative values.
    if (!(realDt >= 0)) realDt = 0;
    // A held frame leaves `time_` alone and skips starts, delayed calls, sequences and
    // destruction; all of these wait for the next game frame.
    if (held()) heldFrame(realDt);
    else gameFrame(realDt);
}

bool Engine::held() const {
    for (const auto& s : systems_)
        if (s->holdsGame()) return true;
    return false;
}

void Engine::heldFrame(double realDt) {
    input_.beginFrame();
    for (auto& s : systems_) s->heldFrame(realDt);
    // The size is read again on each turn because a callback may append to the list and move its
    // storage.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && c->started_ && c->enabled_ && c->owner_->activeInHierarchy_ && !c->destroyQueued_)
            call(*c, "heldUpdate", [c] { c->heldUpdate(); });
    }
    input_.endFrame();
}

void Engine::gameFrame(double realDt) {
    time_.frameCount++;
    time_.realtimeSinceStartup += realDt;
    // Only game time is capped. With a maximum of 0.1, a 0.5 second stall moves
    // `realtimeSinceStartup` by 0.5 but the frame's delta by 0.1.
    const double dt = std::min<double>(realDt, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = float(dt);
    time_.frames60 = float(dt * 60.0);  // exactly 1 for dt = 1.0 / 60
    time_.unscaledTime += time_.unscaledDeltaTime;
    // A time scale of 0 stops delayed destruction and the build-up of fixed steps, while the
    // unscaled values go on.
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    input_.beginFrame();

    // Loading comes before starts, so components of a new scene get `onStart` and their first
    // update in this same frame.
    applyPendingLoad();
    runStarts();
    fixedSteps();
    for (auto& s : systems_) s->preUpdate();

    // A component added during this pass is reached but skipped, because `started_` stays false
    // until `runStarts` in the next game frame.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && !(c->idle_ & Component::IdleUpdate) && c->started_ && c->enabled_ &&
            c->owner_->activeInHierarchy_ && !c->destroyQueued_)
            call(*c, "update", [c] { c->update(); });
    }
    scheduler_.runDueCalls(time_.time);
    scheduler_.resumeSequences(time_);
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && !(c->idle_ & Component::IdleLateUpdate) && c->started_ && c->enabled_ &&
            c->owner_->activeInHierarchy_ && !c->destroyQueued_)
            call(*c, "lateUpdate", [c] { c->lateUpdate(); });
    }
    renderFrame_.clear();
    renderFrame_.windowWidth = screenWidth_;
    renderFrame_.windowHeight = screenHeight_;
    for (auto& s : systems_) s->postLateUpdate();
    // Runs after `postLateUpdate`, so objects doomed during this frame are still whole while
    // systems collect what to show.
    processDestroys();
    for (auto& s : systems_) s->endFrame();
    input_.endFrame();
    // The store gets the uncapped wall-clock time.
    if (store_) store_->tick(realDt);
}

void Engine::fixedSteps() {
    const double fixed = time_.fixedDeltaTime;
    if (fixed <= 0) return;
    fixedAccumulator_ += time_.deltaTime;
    float savedDelta = time_.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding in the repeated sums from putting off a step that is due.
    while (fixedAccumulator_ >= fixed - 1e-9 && steps < 20) {
        time_.inFixedStep = true;
        // Code that reads `deltaTime` inside `physicsUpdate` gets the step length; the frame's own
        // value is put back after the loop.
        time_.deltaTime = float(fixed);
        time_.fixedTime += fixed;
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Component* c = behaviours_[i];
            if (c && !(c->idle_ & Component::IdlePhysicsUpdate) && c->started_ && c->enabled_ &&
                c->owner_->activeInHierarchy_ && !c->destroyQueued_)
                call(*c, "physicsUpdate", [c] { c->physicsUpdate(); });
        }
        for (auto& s : systems_) s->fixedStep(float(fixed));
        fixedAccumulator_ -= fixed;
        ++steps;
    }
    if (steps == 20) fixedAccumulator_ = 0;  // a stall: drop what is left rather than spiral
    time_.inFixedStep = false;
    time_.deltaTime = savedDelta;
    // The clamp is needed because the tolerance can leave the remainder slightly below zero.
    time_.fixedAlpha = float(std::clamp(fixedAccumulator_ / fixed, 0.0, 1.0));
}

void Engine::runStarts() {
    // Starting may enable more components; they start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_ || c->destroyQueued_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so `onStart` is sent once even if it fails. It also covers
        // duplicates: a component enabled, disabled and enabled again before its start is queued
        // twice, and the second entry is skipped.
        c->started_ = true;
        call(*c, "onStart", [c] { c->onStart(); });
    }
    // Keep the ones that were not ready (disabled again before starting).
    std::vector<Ref<Component>> keep;
    for (auto& r : pendingStart_)
        if (Component* c = r.get(); c && !c->started_) keep.push_back(r);
    pendingStart_.swap(keep);
}

// ---- scenes ---------------------------------------------------------------------------------

void Engine::applyPendingLoad() {
    // The next scene is built completely before the old one is touched. If building throws, the
    // error is logged, the half-built scene is dropped and the current scene keeps running.
    if (!scenes_.loadPending()) return;
    std::string name = scenes_.takePending();
    int index = scenes_.indexOf(name);
    auto next = std::make_unique<Scene>(this, name, index);
    try {
        if (const auto* b = SceneManager::builder(name)) {
            scenes_.dropPrefetch();  // a scene read ahead for nothing
            (*b)(*next);
        } else if (scenes_.fileSource()) {
            scenes_.fileSource()(name, *next, scenes_.aheadFor(name));
        } else {
            throw EngineError("no scene file source and no built-in scene");
        }
    } catch (const std::exception& e) {
        log_.error("could not load scene \"" + name + "\": " + e.what());
        return;
    }
    if (store_ && store_->isOpen() && store_->dirty()) store_->flush();
    if (active_) unloadScene(active_);
    scheduler_.purge();
    // Set before the systems are told, so `activeScene()` already gives the new scene inside
    // `sceneLoaded`.
    active_ = std::move(next);
    for (auto& s : systems_) s->sceneLoaded(*active_);
    // Time left over from the old scene must not give the new one an extra fixed step.
    fixedAccumulator_ = 0;
    awaken(*active_);
}

// Registration is finished before the first callback, so anything an `onLoad` creates lands behind
// the scene's own components in the update order. The scene is marked running first because
// `componentEnabledChanged` ignores scenes that are not.
void Engine::awaken(Scene& scene) {
    scene.setRunning(true);
    // Everything joins the update list in hierarchy order; active objects get their callbacks.
    scene.forEach([&](SceneObject& o) {
        for (auto& c : o.components_) registerBehaviour(*c);
        return true;
    });
    std::vector<SceneObject*> order;
    scene.forEach([&](SceneObject& o) {
        order.push_back(&o);
        return true;
    });
    for (SceneObject* o : order) {
        if (!o->alive() || !o->activeInHierarchy_) continue;
        // Goes by index because `onLoad` may add components to this same object.
        for (size_t i = 0; i < o->components_.size(); ++i) activate(*o->components_[i]);
    }
}

// Tears everything down first and frees afterwards, so the collected pointers stay valid through
// all the callbacks. Children reached again after their parent's subtree was handled are skipped
// by `destroyNow`, since they are already marked.
void Engine::unloadScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    for (auto& s : systems_) s->sceneUnloading(*scene);
    std::vector<SceneObject*> order;
    scene->forEach([&](SceneObject& o) {
        order.push_back(&o);
        return true;
    });
    for (SceneObject* o : order) destroyNow(o, true);
    auto objs = scene->releaseAll();
    objs.clear();
    scene.reset();
}

// ---- lifecycle ------------------------------------------------------------------------------

void Engine::registerBehaviour(Component& c) {
    // A negative slot means not listed yet. The check lets an object be shown repeatedly without
    // its components being updated twice a frame.
    if (c.slot_ >= 0) return;
    c.slot_ = int(behaviours_.size());
    behaviours_.push_back(&c);
}

// Sends `onLoad` once, even to a disabled component, then `onEnable` if it is enabled, and queues
// the first start.
void Engine::activate(Component& c) {
    if (c.destroyQueued_) return;
    if (!c.loaded_) {
        c.loaded_ = true;
        call(c, "onLoad", [&c] { c.onLoad(); });
        // `onLoad` may have destroyed the component or hidden its object, in which case `onEnable`
        // must not follow.
        if (!c.alive() || c.destroyQueued_ || !c.owner_->activeInHierarchy_) return;
    }
    // `enableCalled_` keeps `onEnable` and `onDisable` strictly paired, however often the object
    // is shown or hidden.
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        call(c, "onEnable", [&c] { c.onEnable(); });
        if (!c.started_) pendingStart_.push_back(Ref<Component>(&c));
    }
}

void Engine::deactivate(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        call(c, "onDisable", [&c] { c.onDisable(); });
    }
    // Hiding an object ends its components' sequences. Disabling just the component goes through
    // `componentEnabledChanged`, which leaves them running.
    if (c.sequences_ > 0) {
        scheduler_.stopAll(c);
        c.sequences_ = 0;
    }
}

void Engine::objectActiveChanged(SceneObject& obj, bool active) {
    if (active) {
        // A component added while its object was hidden joins the update list when it is shown.
        for (size_t i = 0; i < obj.components_.size(); ++i) {
            registerBehaviour(*obj.components_[i]);
            activate(*obj.components_[i]);
        }
    } else {
        for (size_t i = 0; i < obj.components_.size(); ++i) deactivate(*obj.components_[i]);
    }
    for (auto& s : systems_) s->objectActiveChanged(obj, active);
}

// Meant for a component on a shown object of a running scene, because `activate` sends `onLoad`
// before it looks at visibility.
void Engine::componentAdded(Component& c) {
    registerBehaviour(c);
    activate(c);
}

void Engine::componentEnabledChanged(Component& c, bool enabled) {
    // On a hidden object or in a scene still being built, only the component's own flag counts;
    // `objectActiveChanged` or `awaken` reads it later.
    if (!c.owner_ || !c.owner_->activeInHierarchy_ || !c.owner_->scene() || !c.owner_->scene()->running()) return;
    if (!c.loaded_) return;
    if (enabled) activate(c);
    else if (c.enableCalled_) {
        c.enableCalled_ = false;
        call(c, "onDisable", [&c] { c.onDisable(); });
    }
}

// ---- lookups --------------------------------------------------------------------------------

SceneObject* Engine::find(const std::string& name) const {
    if (active_)
        if (SceneObject* o = active_->find(name)) return o;
    return persistent_->find(name);
}

// The slot stored in the object makes removal constant-time. The tag must not change while the
// object is indexed, because `unindexTag` finds the list by the current tag.
void Engine::indexTag(SceneObject& obj) {
    auto& list = tagged_[obj.tag.str()];
    obj.taggedIn_ = this;
    obj.tagSlot_ = list.size();
    list.push_back(&obj);
}

void Engine::unindexTag(SceneObject& obj) {
    auto it = tagged_.find(obj.tag.str());
    obj.taggedIn_ = nullptr;
    if (it == tagged_.end()) return;
    auto& list = it->second;
    if (obj.tagSlot_ >= list.size() || list[obj.tagSlot_] != &obj) return;
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B]. The lists therefore
    // lose hierarchy order, and `shownWithTag` has to sort.
    list[obj.tagSlot_] = list.back();
    list[obj.tagSlot_]->tagSlot_ = obj.tagSlot_;
    list.pop_back();
}

// The result refers to a buffer shared by all calls on this thread, so the next lookup overwrites
// it. Callers must copy it or finish reading first.
const std::vector<SceneObject*>& Engine::shownWithTag(const std::string& tag) const {
    // Kept between calls, so a lookup allocates nothing once warm.
    thread_local std::vector<SceneObject*> shown;
    shown.clear();
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return shown;
    for (SceneObject* o : it->second) {
        const Transform* top = &o->transform_;
        bool visible = true;
        for (const Transform* t = top; t && visible; t = t->parent()) {
            const SceneObject& a = *t->owner();
            visible = a.activeInHierarchy_ && !a.destroyQueued_;
            top = t;
        }
        // Ownership is judged by the root's scene. This leaves out objects of a scene that is
        // still being built, which are indexed but not yet part of the game.
        const Scene* scene = top->owner()->scene();
        if (visible && scene && (scene == active_.get() || scene == persistent_.get())) shown.push_back(o);
    }
    if (shown.size() < 2) return shown;
    // Where a walk meets each object: its scene's turn (active first), its root's place among
    // the roots, then its place among its siblings at each level down.
    auto order = [this](const SceneObject* o) {
        // The key is gathered from leaf to scene and then reversed. The second child of the third
        // root in the active scene gets [0, 2, 1]; its parent's [0, 2] is a prefix and sorts
        // first, and survivors begin with 1.
        std::vector<int> at;
        const Transform* top = &o->transform_;
        for (const Transform* t = top; t; t = t->parent()) at.push_back(t->siblingIndex()), top = t;
        at.push_back(top->owner()->scene() == active_.get() ? 0 : 1);
        std::reverse(at.begin(), at.end());
        return at;
    };
    std::vector<std::pair<std::vector<int>, SceneObject*>> keyed;
    for (SceneObject* o : shown) keyed.emplace_back(order(o), o);
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i) shown[i] = keyed[i].second;
    return shown;
}

SceneObject* Engine::findWithTag(const std::string& tag) const {
    const auto& shown = shownWithTag(tag);
    return shown.empty() ? nullptr : shown.front();
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
    return shownWithTag(tag);
}

SceneObject* Engine::findPath(const std::string& path) const {
    if (active_)
        if (SceneObject* o = active_->findPath(path)) return o;
    return persistent_->findPath(path);
}

// Follows the update list, so components that joined after a scene was loaded come behind those it
// was loaded with.
Component* Engine::findComponent(const std::string& typeName) const {
    const TypeRegistry& reg = TypeRegistry::instance();
    for (Component* c : behaviours_)
        if (c && c->isActiveAndEnabled() && reg.isA(c->typeInfo(), typeName)) return c;
    return nullptr;
}

// ---- creation and destruction ---------------------------------------------------------------

SceneObject* Engine::createObject(const std::string& name, SceneObject* parent) {
    Scene* s = parent ? parent->scene() : active_.get();
    // Used when no scene is active or the parent belongs to none; the new object then survives
    // scene loads.
    if (!s) s = persistent_.get();
    return s->createObject(name, parent);
}

// Only queues a request: the object keeps updating until it is due. A second request is harmless,
// because its handle is empty once the first has destroyed the object. Negative delays count as
// zero.
void Engine::destroy(SceneObject* obj, float delay) {
    if (!obj || obj->destroyQueued_) return;
    doomed_.push_back({Ref<SceneObject>(obj), nullptr, time_.time + std::max(0.0f, delay)});
}

void Engine::destroy(Component* c) {
    if (!c || c->destroyQueued_) return;
    doomed_.push_back({nullptr, Ref<Component>(c), time_.time});
}

// The object is gone when this returns, so the caller must not use the pointer afterwards.
void Engine::destroyImmediate(SceneObject* obj) {
    if (!obj || !obj->alive()) return;
    destroyNow(obj, false);
}

void Engine::processDestroys() {
    if (!doomed_.empty()) {
        std::vector<Doomed> later;
        std::vector<Doomed> now;
        // Due entries are split off before any callback runs, because `onDestroy` may call
        // `destroy` and grow `doomed_`. Such new requests wait for the next game frame.
        for (auto& d : doomed_) (d.due <= time_.time + 1e-9 ? now : later).push_back(d);
        doomed_.swap(later);
        for (auto& d : now) {
            if (Component* c = d.comp.get()) destroyComponentNow(c);
            if (SceneObject* o = d.obj.get()) destroyNow(o, false);
        }
    }
    // Closes the gaps without changing the order: [A, null, C] becomes [A, C], and C's slot goes
    // from 2 to 1. Doing this inside an update pass would shift components under its index.
    if (behavioursHoles_) {
        size_t w = 0;
        for (size_t r = 0; r < behaviours_.size(); ++r)
            if (behaviours_[r]) {
                behaviours_[r]->slot_ = int(w);
                behaviours_[w++] = behaviours_[r];
            }
        behaviours_.resize(w);
        behavioursHoles_ = false;
    }
}

void Engine::destroyComponentNow(Component* c) {
    if (!c || c->destroyQueued_) return;
    SceneObject* o = c->owner_;
    bool running = o->scene() && o->scene()->running();
    // `onDisable` goes out before the component is marked, so it comes before `onDestroy`.
    if (running && o->activeInHierarchy_) deactivate(*c);
    c->destroyQueued_ = true;
    if (running && c->loaded_) call(*c, "onDestroy", [c] { c->onDestroy(); });
    for (auto& s : systems_) s->componentDestroying(*c);
    scheduler_.cancel(*c);
    scheduler_.stopAll(*c);
    if (c->slot_ >= 0 && size_t(c->slot_) < behaviours_.size()) {
        // Nulled rather than erased, since an update pass may be walking the list right now.
        behaviours_[size_t(c->slot_)] = nullptr;
        behavioursHoles_ = true;
    }
    c->killToken();
    auto& v = o->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            v.erase(it);
            break;
        }
}

// Works in three passes over the subtree: disable everything, send `onDestroy`, then tell the
// systems and empty the handles. An `onDestroy` can therefore still reach its relatives through
// their handles.
void Engine::destroyNow(SceneObject* obj, bool sceneUnload) {
    if (!obj || !obj->alive() || obj->destroyQueued_) return;
    // The whole subtree, parents before children.
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{obj};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        const auto& ch = o->transform_.children();
        // Pushed in reverse so that the first child is popped first, which gives hierarchy order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->owner());
    }
    bool running = obj->scene() && obj->scene()->running();
    for (SceneObject* o : subtree) {
        if (running && o->activeInHierarchy_) {
            for (size_t i = 0; i < o->components_.size(); ++i) deactivate(*o->components_[i]);
            for (auto& s : systems_) s->objectActiveChanged(*o, false);
        }
        o->destroyQueued_ = true;
    }
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            c->destroyQueued_ = true;
            // A component that was not loaded gets no `onDestroy`, just as it got no `onLoad`.
            if (running && c->loaded_) call(*c, "onDestroy", [&c] { c->onDestroy(); });
        }
    }
    for (SceneObject* o : subtree) {
        // Systems hear of the object while its handles still work, so they can look up and drop
        // what they keep for it.
        for (auto& s : systems_) s->objectDestroying(*o);
        for (auto& c : o->components_) {
            for (auto& s : systems_) s->componentDestroying(*c);
            scheduler_.cancel(*c);
            if (c->sequences_ > 0) scheduler_.stopAll(*c);
            if (c->slot_ >= 0 && size_t(c->slot_) < behaviours_.size()) {
                behaviours_[size_t(c->slot_)] = nullptr;
                behavioursHoles_ = true;
            }
            c->killToken();
        }
        o->transform_.killToken();
        o->killToken();
    }
    if (sceneUnload) return;  // the scene frees everything at once
    // Unlinks the subtree's top from its parent, which stays alive and must not keep a pointer to
    // freed memory.
    obj->transform_.detach();
    Scene* scene = obj->scene();
    // Children are owned by the scene too: free them leaf-first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        std::unique_ptr<SceneObject> owned = scene->take(*it);
        (*it)->transform_.children_.clear();
        owned.reset();
    }
}

// Applies only to objects of the active scene, so a repeated call on a survivor does nothing.
void Engine::makePersistent(SceneObject* obj) {
    if (!obj || !active_ || obj->scene() != active_.get()) return;
    // Only roots move; a child goes with its root.
    SceneObject* root = obj->transform().root()->owner();
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        for (Transform* c : o->transform_.children()) stack.push_back(c->owner());
    }
    // No lifecycle callback is sent from here and the update list is untouched, so components keep
    // their slots and their started state.
    for (SceneObject* o : subtree) {
        auto owned = active_->take(o);
        if (owned) persistent_->adopt(std::move(owned));
    }
}

}  // namespace pv
