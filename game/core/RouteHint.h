#pragma once
// The way through a level for a driver who does not know it: an ordered list of points from the
// bus's start to the goal, with an optional flag per segment for the ones driven in reverse
// (backing into a bay). The autopilot and the driving tests read it; the game itself never does.
//
// Points are local to the object that carries the hint, so a level placed anywhere keeps its
// route. Segment i runs from point i to point i + 1; a missing reverse flag means forward.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class RouteHint : public Component {
  public:
    Array<Vector3> points;
    Array<bool> reverse;

    int segmentCount() const { return points.length() > 1 ? points.length() - 1 : 0; }
    // Point i in world space (the carrying object's transform applied).
    Vector3 worldPoint(int i) const;
    std::vector<Vector3> worldPoints() const;
    // Whether segment i (toward point i + 1) is driven backwards.
    bool reversed(int segment) const;
    // Length of the whole route along its points, world units.
    float length() const;
};

}  // namespace pv
