/*
 * Scales world offsets into map points and clamps points to the map's rectangle; height is
 * ignored.
 */
#include "game/vehicle/MiniMapUI.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace pv {

PV_COMPONENT(MiniMapUI) {
    t.field("Target", &MiniMapUI::Target).field("zoomLevel", &MiniMapUI::zoomLevel);
}

Vector2 MiniMapUI::TransformPosition(Vector3 position) const {
    // With zoomLevel 10, a point 3 east and 2 south of Target gives (30, -20).
    Vector3 offset = position - Target->position();
    return Vector2{offset.x, offset.z} * zoomLevel;
}

Vector2 MiniMapUI::MoveInside(Vector2 point) const {
    auto* rectTransform = gameObject().getComponent<RectTransform>();
    std::optional<UiRect> bounds = rectTransform ? rectTransform->rect() : std::nullopt;
    if (!bounds) throw MissingReference("MiniMapUI needs a laid-out RectTransform on " + gameObject().name);
    // Each axis is clamped alone, so with bounds of -100 to 100, (500, 20) becomes (100, 20).
    point.x = std::min(std::max(point.x, bounds->x), bounds->xMax());
    point.y = std::min(std::max(point.y, bounds->y), bounds->yMax());
    return point;
}

}  // namespace pv
