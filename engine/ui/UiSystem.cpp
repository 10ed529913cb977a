/*
 * Builds a back-to-front list of graphics from the canvases and uses it both to find what a
 * pointer touches and to draw. elements() walks the hierarchy into layers and sorts them;
 * hitTest() reads the result from the front, and receiverFor() climbs from the hit to an object
 * with handlers. route() turns pointer events into handler calls, with one PointerState per
 * pointer id. Handlers can change the scene, so the cached list is dropped after they run.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace pv {

namespace {
// The initializer does the registering at program start; the variable itself is never read.
[[maybe_unused]] const bool uiSystemRegistered =
    registerEngineSystem("UiSystem", [](Engine& e) { return std::make_unique<UiSystem>(e); });

// Hierarchy order as a sortable key: scene (the active one first), root index, sibling indices.
std::vector<int> hierarchyKey(const SceneObject& o, Engine& e) {
    std::vector<int> key;
    const Transform* t = &o.transform();
    // Built from the object upwards, then reversed. Sibling index 1 under sibling index 2 under
    // root index 4 of the active scene pushes 1, 2, 4, 0 and ends as 0, 4, 2, 1. A parent's key is
    // a prefix of its child's, so the parent sorts first.
    for (; t->parent(); t = t->parent()) key.push_back(t->siblingIndex());
    key.push_back(t->owner()->rootIndex());
    key.push_back(t->owner()->scene() == e.activeScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

// Returns each handler with its component: the component tells whether it is still active, the
// handler takes the calls.
std::vector<std::pair<Component*, PointerHandler*>> handlersOf(SceneObject& o) {
    std::vector<std::pair<Component*, PointerHandler*>> out;
    for (const auto& c : o.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled())
            out.push_back({c.get(), h});
    return out;
}

// What sorts as one block: a root canvas, or a nested one with overrideSorting, with its graphics
// in visiting order.
struct Layer {
    int order = 0;
    std::vector<int> key;
    std::vector<UiSystem::Element> items;
};

// Layers are passed around by index, because adding a nested layer can reallocate the vector and
// would leave references dangling.
struct Collector {
    std::vector<Layer> layers;
    std::vector<Selectable*>* selectables;

    void visit(SceneObject& o, const UiFrame& parentFrame, size_t layer) {
        if (!o.activeSelf() || o.destroyQueued()) return;
        if (Canvas* c = o.getComponent<Canvas>(); c && c->transform().parent()) {
            if (!c->enabled()) return;  // a disabled nested canvas hides what it holds
            if (c->overrideSorting) {
                layers.push_back({c->sortingOrder, hierarchyKey(o, *o.engine()), {}});
                layer = layers.size() - 1;
            }
        }
        visitFramed(o, RectTransform::childFrameOf(o, parentFrame), layer);
    }
    // The object's own graphics and selectables, then its children.
    void visitFramed(SceneObject& o, const UiFrame& f, size_t layer) {
        for (const auto& comp : o.components()) {
            if (!comp->enabled()) continue;
            if (auto* g = dynamic_cast<Graphic*>(comp.get()))
                layers[layer].items.push_back({g, f, 0});
            else if (auto* s = dynamic_cast<Selectable*>(comp.get()))
                selectables->push_back(s);
        }
        // Children come after the object's own graphics and in sibling order, which puts later
        // objects on top.
        for (Transform* ch : o.transform().children()) visit(*ch->owner(), f, layer);
    }
};
}  // namespace

UiSystem* UiSystem::of(Engine& engine) {
    return engine.system<UiSystem>();
}

void UiSystem::addCanvas(Canvas& c) {
    for (const auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.push_back(Ref<Canvas>(&c));
    cacheValid_ = false;
}

void UiSystem::removeCanvas(Canvas& c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
    cacheValid_ = false;
}

// Also refills selectables_ as a side effect, so that list matches the latest walk. Selectables in
// hidden branches are left out.
std::vector<UiSystem::Element> UiSystem::elements() {
    selectables_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    Collector col;
    col.selectables = &selectables_;
    for (const auto& r : canvases_) {
        Canvas* c = r.get();
        // Nested canvases are reached by the walk from their root; starting from them as well
        // would list their graphics twice.
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        col.layers.push_back({c->sortingOrder, hierarchyKey(c->gameObject(), engine_), {}});
        // A root canvas's rect is the window, whatever its RectTransform says.
        UiFrame root = RectTransform::rootFrame(*c, engine_.screenWidth(), engine_.screenHeight());
        col.visitFramed(c->gameObject(), root, col.layers.size() - 1);
    }
    // Lower sortingOrder is drawn first, and equal orders fall back to the hierarchy key.
    std::stable_sort(col.layers.begin(), col.layers.end(), [](const Layer& a, const Layer& b) {
        return a.order != b.order ? a.order < b.order : a.key < b.key;
    });
    std::vector<Element> out;
    for (size_t i = 0; i < col.layers.size(); ++i)
        for (Element& e : col.layers[i].items) {
            // Known only after sorting; until then each element carries 0.
            e.group = int(i);
            out.push_back(e);
        }
    return out;
}

const std::vector<UiSystem::Element>& UiSystem::current() {
    if (!cacheValid_) {
        cache_ = elements();
        cacheValid_ = true;
    }
    return cache_;
}

SceneObject* UiSystem::hitTest(Vector2 p) {
    // Outside routing the scene may have changed since the last look (tools call between frames).
    if (!routing_) cacheValid_ = false;
    const auto& els = current();
    // Front to back, so the first match is the topmost. Testing in local space keeps the rect test
    // right for rotated elements, and a map that cannot be inverted is skipped.
    for (auto it = els.rbegin(); it != els.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->alive() || !g->raycastTarget) continue;
        Vector2 local;
        if (!it->frame.toLocal(p, local) || !it->frame.rect.contains(local)) continue;
        if (!g->hitsLocal(it->frame, local)) continue;
        return &g->gameObject();
    }
    return nullptr;
}

// Climbs only through ancestors, so a graphic with no handler above it still blocks whatever lies
// behind it.
SceneObject* UiSystem::receiverFor(SceneObject* hit) const {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (!handlersOf(*t->owner()).empty()) return t->owner();
    return nullptr;
}

SceneObject* UiSystem::receiverAt(Vector2 p) {
    return receiverFor(hitTest(p));
}

std::optional<Vector2> UiSystem::screenPointOf(SceneObject& obj) {
    if (!obj.activeInHierarchy()) return std::nullopt;
    if (auto f = RectTransform::frameOf(obj)) return f->windowCenter();
    return std::nullopt;
}

bool UiSystem::pressReaches(SceneObject& obj) {
    auto p = screenPointOf(obj);
    if (!p) return false;
    // Only the centre is tested: an unrelated graphic covering it gives false even if the edges
    // are free.
    SceneObject* hit = hitTest(*p);
    if (!hit) return false;
    if (hit == &obj || hit->transform().isChildOf(&obj.transform())) return true;
    return receiverFor(hit) == &obj;
}

bool UiSystem::pointerOnUi(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.down && it->second.onUi;
}

namespace {
// Handlers are listed up front, with a Ref to each component, so one destroyed by an earlier
// handler is noticed before its pointer is used. A null or hidden target gets nothing.
template <class F>
void send(Engine& e, SceneObject* target, const char* what, F&& fn) {
    if (!target || !target->activeInHierarchy()) return;
    std::vector<std::pair<Ref<Component>, PointerHandler*>> list;
    for (auto [c, h] : handlersOf(*target)) list.push_back({Ref<Component>(c), h});
    for (auto& [ref, h] : list) {
        // An earlier handler may have hidden or destroyed this one.
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        PointerHandler* handler = h;
        guard(e.log(), c->typeName(), what, [&] { fn(*handler); });
    }
}
}  // namespace

void UiSystem::setHover(PointerState& st, SceneObject* now, const PointerData& p) {
    SceneObject* old = st.hover.get();
    if (old == now) return;
    // Stored before the calls, so the state is already current when handlers run; exit goes out
    // before enter.
    st.hover = Ref<SceneObject>(now);
    send(engine_, old, "onPointerExit", [&](PointerHandler& h) { h.onPointerExit(p); });
    send(engine_, now, "onPointerEnter", [&](PointerHandler& h) { h.onPointerEnter(p); });
    cacheValid_ = false;
}

void UiSystem::route(const PointerEvent& e) {
    PointerState& st = pointers_[e.id];
    // The delta needs the previous position, so this comes before the cases overwrite st.position.
    PointerData p{e.id, e.position, st.pressPosition, e.position - st.position};
    switch (e.type) {
        case PointerEvent::Type::Down: {
            if (st.down) {  // a second down without an up: end the first press
                PointerData up = p;
                send(engine_, st.press.get(), "onPointerUp", [&](PointerHandler& h) { h.onPointerUp(up); });
                st.press.reset();
            }
            SceneObject* hit = hitTest(e.position);
            SceneObject* recv = receiverFor(hit);
            st.position = st.pressPosition = p.pressPosition = e.position;
            // A press is not a movement; the delta would otherwise span the jump from where this
            // pointer was last seen.
            p.delta = {};
            st.down = true;
            // Taken from the hit, not the receiver: a plain panel without handlers still counts as
            // UI.
            st.onUi = hit != nullptr;
            setHover(st, recv, p);
            st.press = Ref<SceneObject>(recv);
            send(engine_, recv, "onPointerDown", [&](PointerHandler& h) { h.onPointerDown(p); });
            cacheValid_ = false;
            break;
        }
        case PointerEvent::Type::Move: {
            st.position = e.position;
            // Drags go to the object that was pressed, wherever the pointer is now, so a slider
            // keeps following outside its rect.
            if (st.down && st.press) {
                send(engine_, st.press.get(), "onPointerDrag",
                     [&](PointerHandler& h) { h.onPointerDrag(p); });
                cacheValid_ = false;
            }
            setHover(st, receiverAt(e.position), p);
            break;
        }
        case PointerEvent::Type::Up: {
            st.position = e.position;
            // Looked up before onPointerUp, so a handler that moves or hides things cannot change
            // whether this release is a click.
            SceneObject* under = receiverAt(e.position);
            SceneObject* press = st.press.get();
            bool wasDown = st.down;
            st.down = false;
            st.onUi = false;
            st.press.reset();
            if (wasDown && press) {
                send(engine_, press, "onPointerUp", [&](PointerHandler& h) { h.onPointerUp(p); });
                // Receivers are compared, not graphics: pressing a button's label and releasing on
                // its background is a click, while releasing elsewhere sends only the up.
                if (under == press)
                    send(engine_, press, "onPointerClick", [&](PointerHandler& h) { h.onPointerClick(p); });
                cacheValid_ = false;
            }
            if (e.id != 0) {  // a lifted finger is no longer anywhere
                setHover(st, nullptr, p);
                // st refers to this map entry, so it must not be used after the erase.
                pointers_.erase(e.id);
            } else {
                // Looked up again, because the up and click handlers may have changed what lies
                // under the pointer.
                setHover(st, receiverAt(e.position), p);
            }
            break;
        }
    }
}

void UiSystem::preUpdate() {
    cacheValid_ = false;
    // While set, hitTest() may reuse the list between events; at other times it rebuilds on every
    // call.
    routing_ = true;
    for (const PointerEvent& e : engine_.input().pointerEvents()) route(e);
    routing_ = false;
    cacheValid_ = false;
}

void UiSystem::postLateUpdate() {
    // Must run before the tint loop, since elements() fills selectables_. Tints are applied before
    // the draw items are built.
    cache_ = elements();
    cacheValid_ = false;  // pointers are routed on a fresh list next frame
    for (Selectable* s : selectables_) s->applyTint();
    std::vector<DrawUI>& out = engine_.renderFrame().ui;
    for (const Element& e : cache_) e.graphic->appendDraw(e.frame, out);
}

}  // namespace pv
