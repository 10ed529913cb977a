#pragma once
// Fits the mini-map camera to the map's UI rectangle: every frame after all updates the camera's
// viewport becomes the rectangle's place on the window, and its view height matches the map's
// zoom, so the markers placed by MiniMapUI sit over what the camera shows.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Camera;
class MiniMapUI;

class MiniMapViewport : public Component {
  public:
    Ref<Camera> cam;
    Ref<MiniMapUI> map;

    void lateUpdate() override;
};

}  // namespace pv
