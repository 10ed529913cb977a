#pragma once
// Where a world point shows on screen through a camera, in window pixels (origin top-left, y down),
// and the point on a screen-edge frame where a marker for an off-screen target goes.
#include "engine/core/Math.h"

namespace pv {

class Camera;

struct ScreenPoint {
    Vector2 pixel;         // window pixels; meaningful only when inFront
    float depth = 0;       // distance along the view axis (negative behind the camera)
    bool inFront = false;  // in front of the near plane
    bool onScreen = false; // in front and inside the camera's viewport
    Vector2 side;          // window-pixel direction from the view centre toward the target's side
};

ScreenPoint worldToScreen(const Camera& camera, Vector3 world, int windowWidth, int windowHeight);

// The marker position for a projected point: the point itself when it lies inside the window inset
// by `margin` pixels, otherwise the spot where the line from the window centre toward it (toward
// the side the target is on when it is behind the camera) leaves that inset frame.
Vector2 clampToScreenEdge(const ScreenPoint& p, int windowWidth, int windowHeight, float margin);

}  // namespace pv
