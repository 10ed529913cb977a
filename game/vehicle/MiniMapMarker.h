#pragma once
// A marker on the mini-map: every frame after all updates it moves its UI element to where its
// target lies on the map (MiniMapUI's arithmetic), kept inside the map's rectangle. The target is
// `target`, or else the nearest active object tagged `targetTag` (the next coin). With `heading`
// set the map turns with that object (the mini-map camera turns with the bus), so the offset is
// turned the same way.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class MiniMapUI;
class Transform;

class MiniMapMarker : public Component {
  public:
    Ref<MiniMapUI> map;
    Ref<Transform> target;   // optional
    Ref<Transform> heading;  // optional
    std::string targetTag;   // used when `target` is empty

    void onStart() override;
    void lateUpdate() override;

    // The map point of a world position, heading-up when `heading` is set, before clamping.
    Vector2 mapPoint(Vector3 world) const;

  private:
    Transform* pick();
    std::vector<Ref<SceneObject>> candidates_;
};

}  // namespace pv
