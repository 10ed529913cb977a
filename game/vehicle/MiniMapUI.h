#pragma once
// The mini-map's marker arithmetic, on the map's UI rectangle: a world position becomes a point on
// a map centred on `Target` (x east, y north, `zoomLevel` map units per world unit), and a point
// is kept inside the rectangle's own local bounds so a far target's marker sits on the edge.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class MiniMapUI : public Component {
  public:
    Ref<Transform> Target;
    float zoomLevel = 10;

    Vector2 TransformPosition(Vector3 position) const;
    Vector2 MoveInside(Vector2 point) const;
};

}  // namespace pv
