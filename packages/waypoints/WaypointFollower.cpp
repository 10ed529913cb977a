/*
 * Spends each frame's travel distance along the route: a point within reach is landed on exactly,
 * its distance is taken off, and what remains goes toward the next point. The route index and the
 * reached count carry over between frames.
 */
#include "packages/waypoints/WaypointFollower.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(WaypointFollower) {
    t.field("waypoints", &WaypointFollower::waypoints)
        .field("speed", &WaypointFollower::speed)
        .field("turnSpeed", &WaypointFollower::turnSpeed)
        .field("loop", &WaypointFollower::loop)
        .field("faceTarget", &WaypointFollower::faceTarget)
        .field("reachDistance", &WaypointFollower::reachDistance);
}

// An empty route counts as finished from the start, even with loop set.
bool WaypointFollower::finished() const { return index_ >= int(waypoints.size()); }

void WaypointFollower::update() {
    const int count = int(waypoints.size());
    if (count == 0 || speed <= 0) return;
    float dt = time().deltaTime;
    if (dt <= 0) return;
    // The index can start past the end when it was set there, or when loop was switched on after
    // the route finished.
    if (index_ >= count) {
        if (!loop) return;
        index_ = 0;
    }
    Transform& self = transform();
    float budget = speed * dt;
    // Several points may be passed in one long frame; at most one lap so a degenerate route
    // (every point on one spot) cannot spin here.
    for (int guard = 0; guard <= count && budget > 0; ++guard) {
        Transform* target = waypoints[index_].get();
        if (!target) {  // a destroyed point is skipped
            // Skipping costs no distance and does not count as reached.
            ++index_;
        } else {
            Vector3 pos = self.position();
            Vector3 to = target->position() - pos;
            float dist = to.magnitude();
            const bool turn = faceTarget && dist > 1e-4f;
            Quaternion facing;
            if (turn) {
                Vector3 flat{to.x, 0, to.z};
                // A point straight above or below has no ground direction, so the full one is
                // used.
                Vector3 dir = flat.sqrMagnitude() > 1e-8f ? flat : to;
                Quaternion want = Quaternion::lookRotation(dir.normalized());
                facing = turnSpeed > 0 ? Quaternion::rotateTowards(self.rotation(), want, turnSpeed * dt) : want;
            }
            // Turned and moved in one change (the children follow once).
            const bool short_ = dist > budget && dist > reachDistance;
            // With a budget of 1 and points 0.4 and then 2 away, the first is reached and the
            // object moves 0.6 toward the second.
            const Vector3 next = short_ ? pos + to * (budget / dist) : target->position();
            if (turn) self.setPositionAndRotation(next, facing);
            else self.setPosition(next);
            if (short_) return;
            // Goes below zero when a point within reachDistance was farther than the budget, which
            // ends the loop.
            budget -= dist;
            ++reached_;
            ++index_;
        }
        if (index_ >= count) {
            if (!loop) return;
            index_ = 0;
        }
    }
}

}  // namespace pv
