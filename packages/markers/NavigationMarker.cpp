/*
 * Keeps one marker element per target in step with the scene each frame. lateUpdate() takes the
 * enabled targets, finds or creates an element for each, places it through the main camera, stores
 * the distance to the bus, and finally hides elements whose target was not in the list. The list
 * of made entries carries over between frames, so elements are reused.
 */
#include "packages/markers/NavigationMarker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "packages/markers/NavigationTarget.h"
#include "packages/markers/ScreenProjection.h"

namespace pv {

PV_COMPONENT(NavigationMarker) {
    t.field("markerSprite", &NavigationMarker::markerSprite)
        .field("markerSize", &NavigationMarker::markerSize)
        .field("edgeMargin", &NavigationMarker::edgeMargin)
        .field("showMarkers", &NavigationMarker::showMarkers);
}

void NavigationMarker::lateUpdate() {
    std::vector<NavigationTarget*> targets = NavigationTarget::enabledTargets(engine());
    lastDistances_.clear();
    for (NavigationTarget* t : targets) {
        Ref<NavigationTarget> keep(t);
        // One target's fault (a marker element destroyed under it) does not stop the others.
        guarded([&] {
            if (showMarkers)
                if (RectTransform* element = markerFor(*t)) place(*t, *element);
            // Placing the marker may have destroyed the target, so the reference is checked before
            // `t` is used again.
            if (!keep) return;
            SceneObject* bus = engine().findWithTag("Player");
            // Leaves only this target's step: markers are still placed when there is no bus, but
            // no distance is stored.
            if (!bus) return;
            float d = Vector3::distance(bus->transform().position(), t->transform().position());
            store().SetFloat(DistanceKey, d);
            lastDistances_.push_back(d);
        });
    }
    // With markers switched off the list passed is empty, so every listed element is hidden.
    hideUnused(showMarkers ? targets : std::vector<NavigationTarget*>{});
}

RectTransform* NavigationMarker::markerFor(NavigationTarget& t) {
    // Entries that lost their target or element go first, so the search below compares live ones
    // only. A target whose made element was destroyed gets a new one.
    std::erase_if(made_, [](const Made& m) { return !m.target || !m.element; });
    for (Made& m : made_)
        if (m.target.get() == &t && (!t.marker || m.element == t.marker.get())) return m.element.get();
    if (t.marker) {  // placed in the scene: listed too, so it is hidden with its target
        made_.push_back({Ref<NavigationTarget>(&t), t.marker});
        return t.marker.get();
    }
    SceneObject* o = engine().createObject("Marker " + t.gameObject().name, &gameObject());
    auto* rt = o->addComponent<RectTransform>();
    // Size and sprite are read once, at creation; later changes to those fields do not reach
    // existing markers. The tint is applied on every placement.
    rt->sizeDelta = markerSize;
    auto* img = o->addComponent<Image>();
    img->sprite = markerSprite;
    img->raycastTarget = false;  // markers never take a touch from the controls
    made_.push_back({Ref<NavigationTarget>(&t), Ref<RectTransform>(rt)});
    return rt;
}

void NavigationMarker::place(NavigationTarget& t, RectTransform& element) {
    SceneObject& o = element.gameObject();
    Camera* cam = Camera::main(engine());
    Transform* parent = o.transform().parent();
    std::optional<UiFrame> parentFrame = parent ? RectTransform::frameOf(*parent->owner()) : std::nullopt;
    if (!cam || !parentFrame) {  // nothing to see it through, or not on a canvas
        o.setActive(false);
        return;
    }
    int w = engine().screenWidth(), h = engine().screenHeight();
    ScreenPoint sp = worldToScreen(*cam, t.markedPoint(), w, h);
    // With a 1280x720 window and a margin of 40, a target in front that projects to (2000, 360) is
    // 1360 right of the centre, where 600 is allowed, so it is pulled back to (1240, 360).
    Vector2 pixel = clampToScreenEdge(sp, w, h, edgeMargin);
    Vector2 local;
    if (!parentFrame->toLocal(pixel, local)) {
        o.setActive(false);
        return;
    }
    // Anchored at the parent's pivot, whose local point is the origin: the position is the local point.
    element.anchorMin = element.anchorMax = parentFrame->pivot;
    element.anchoredPosition = local;
    if (auto* img = o.getComponent<Image>()) img->color = t.color;
    // Undoes an earlier hide, whether from hideUnused(), onDisable() or a frame without a camera.
    if (!o.activeSelf()) o.setActive(true);
}

void NavigationMarker::hideUnused(const std::vector<NavigationTarget*>& shown) {
    for (Made& m : made_) {
        if (!m.element) continue;
        bool used = m.target && std::find(shown.begin(), shown.end(), m.target.get()) != shown.end();
        if (!used && m.element->gameObject().activeSelf()) m.element->gameObject().setActive(false);
    }
}

// Elements are hidden but stay listed, so the next lateUpdate() finds and reactivates them instead
// of creating new ones.
void NavigationMarker::onDisable() {
    for (Made& m : made_)
        if (m.element) m.element->gameObject().setActive(false);
}

}  // namespace pv
