#pragma once
// Keeps the mini-map in step with a career level: its target marker points at the current
// navigation target (the active object tagged "StartPoint") every frame, since the marker itself
// gathers tagged objects only once, at scene start, while a level shows its markers one after the
// other; and the map's camera draws only while the map is shown (it has its own viewport, so
// hiding the HUD would not hide it). Sits outside the HUD so it keeps running while that is hidden.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Camera;
class MiniMapMarker;

class CareerMapTarget : public Component {
  public:
    Ref<MiniMapMarker> marker;
    Ref<SceneObject> map;
    Ref<Camera> cam;

    void update() override;
};

}  // namespace pv
