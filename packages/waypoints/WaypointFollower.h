#pragma once
// Moves its object along an ordered route of points at `speed` units per second of game time,
// turning toward the point it heads for; at the end it goes back to the first point (`loop`) or
// stops. It acts only while enabled, so a script starts and stops a vehicle by enabling it, and
// stands still while the time scale is 0. A kinematic body on the object follows the transform.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class WaypointFollower : public Component {
  public:
    Array<Ref<Transform>> waypoints;
    float speed = 10.0f;          // units per second of game time
    float turnSpeed = 180.0f;     // degrees per second toward the next point; 0 or less snaps
    bool loop = true;             // after the last point head for the first again
    bool faceTarget = true;       // turn toward the point being approached
    float reachDistance = 0.05f;  // a point closer than this counts as reached

    // Index of the point being approached; equal to the route's length once finished (no loop).
    int currentIndex() const { return index_; }
    void setCurrentIndex(int i) { index_ = i < 0 ? 0 : i; }
    bool finished() const;
    // Points reached so far (counts every lap).
    int reachedCount() const { return reached_; }

    void update() override;

  private:
    int index_ = 0;
    int reached_ = 0;
};

}  // namespace pv
