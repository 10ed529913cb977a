/*
 * Chooses a target each frame, turns its world position into a map point and puts the marker
 * there. Tagged candidates are gathered once in onStart, so objects tagged later are not
 * considered.
 */
#include "game/vehicle/MiniMapMarker.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/MiniMapUI.h"

namespace pv {

PV_COMPONENT(MiniMapMarker) {
    t.field("map", &MiniMapMarker::map)
        .optionalField("target", &MiniMapMarker::target)
        .optionalField("heading", &MiniMapMarker::heading)
        .field("targetTag", &MiniMapMarker::targetTag);
}

void MiniMapMarker::onStart() {
    // The tagged objects are gathered once; picked-up coins drop out as they are destroyed.
    if (!targetTag.empty())
        for (SceneObject* o : engine().findAllWithTag(targetTag)) candidates_.push_back(Ref<SceneObject>(o));
}

Transform* MiniMapMarker::pick() {
    // A fixed target wins and isn't tested for being active.
    if (target) return target.get();
    const MiniMapUI& m = *map;
    if (!m.Target) return nullptr;
    Vector3 centre = m.Target->position();
    Transform* best = nullptr;
    float bestDistance = 0;
    for (const Ref<SceneObject>& ref : candidates_) {
        SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        // Squared distance gives the same order without a square root; on a tie the earlier
        // candidate stays.
        float d = (o->transform().position() - centre).sqrMagnitude();
        if (!best || d < bestDistance) best = &o->transform(), bestDistance = d;
    }
    return best;
}

Vector2 MiniMapMarker::mapPoint(Vector3 world) const {
    Vector2 p = map->TransformPosition(world);
    if (!heading) return p;
    // The camera's up on screen is the bus's forward: turn the east/north offset by the heading.
    float yaw = heading->eulerAngles().y * Mathf::Deg2Rad;
    // With yaw 90 (c 0, s 1) an offset of (10, 0), due east, becomes (0, 10), straight ahead.
    float c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

void MiniMapMarker::lateUpdate() {
    auto* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    Transform* t = pick();
    auto* graphic = gameObject().getComponent<Graphic>();
    // No target hides the graphic, and the marker keeps its last place.
    if (graphic) graphic->setEnabled(t != nullptr);
    if (!t) return;
    // Clamping comes last, since turning a clamped point could push it outside again.
    rect->anchoredPosition = map->MoveInside(mapPoint(t->position()));
}

}  // namespace pv
