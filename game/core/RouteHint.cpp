/*
 * Turns the route's local points into world space on request and measures it there. Nothing is
 * cached, so moving the carrying object changes the next result.
 */
#include "game/core/RouteHint.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(RouteHint) {
    t.field("points", &RouteHint::points).field("reverse", &RouteHint::reverse);
}

Vector3 RouteHint::worldPoint(int i) const {
    return transform().transformPoint(points[i]);
}

std::vector<Vector3> RouteHint::worldPoints() const {
    std::vector<Vector3> out;
    out.reserve(points.size());
    for (int i = 0; i < points.length(); ++i) out.push_back(worldPoint(i));
    return out;
}

// The flag list may be shorter than the route; a segment outside it counts as forward.
bool RouteHint::reversed(int segment) const {
    return segment >= 0 && segment < reverse.length() && reverse.vec()[size_t(segment)];
}

float RouteHint::length() const {
    float sum = 0;
    // Starts at the second point, so an empty or single-point route has length 0.
    for (int i = 1; i < points.length(); ++i) sum += Vector3::distance(worldPoint(i - 1), worldPoint(i));
    return sum;
}

}  // namespace pv
