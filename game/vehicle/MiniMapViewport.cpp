/*
 * Derives the camera's viewport and view height from the map rectangle's current layout each
 * frame, so a resized window is followed without any event.
 */
#include "game/vehicle/MiniMapViewport.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/MiniMapUI.h"

namespace pv {

PV_COMPONENT(MiniMapViewport) {
    t.field("cam", &MiniMapViewport::cam).field("map", &MiniMapViewport::map);
}

void MiniMapViewport::lateUpdate() {
    auto* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    auto corners = rect->windowCorners();
    auto local = rect->rect();
    int w = engine().screenWidth(), h = engine().screenHeight();
    // Until the layout and window have a size, the camera keeps its last settings.
    if (!corners || !local || w <= 0 || h <= 0) return;
    float x0 = (*corners)[0].x, x1 = x0, y0 = (*corners)[0].y, y1 = y0;
    for (const Vector2& c : *corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    Camera& camera = *cam;
    // Window pixels run down from the top; a viewport runs up from the bottom.
    camera.rect = {x0 / float(w), 1.0f - y1 / float(h), (x1 - x0) / float(w), (y1 - y0) / float(h)};
    float zoom = map->zoomLevel;
    // orthographicSize is half the view height: 200 map units at zoom 10 show 20 world units, so
    // it becomes 10.
    if (zoom > 0) camera.orthographicSize = local->height * 0.5f / zoom;
}

}  // namespace pv
