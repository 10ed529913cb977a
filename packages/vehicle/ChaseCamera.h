#pragma once
// The driving view: behind and above the bus, following it smoothly, and pulled in toward the bus
// when a wall (any non-trigger collider other than the bus) stands between the bus and the spot the
// camera wants. The game switches it off (a fly-by, a parked bus); the view then stays where it is.
// It follows the pose the bus is drawn at, so it moves with the picture instead of the physics steps.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class ChaseCamera : public Component {
  public:
    Ref<Transform> target;        // optional: the active object tagged "Player" when empty
    float distance = 14;          // behind the bus, horizontally
    float height = 5.5f;          // above the bus's origin
    float lookHeight = 1.8f;      // the point looked at, above the bus's origin
    float lookAhead = 2;          // and this far ahead of it
    float followSharpness = 5;    // 1/s: how quickly it closes the gap to where it wants to be
    float turnSharpness = 8;      // 1/s: how quickly it turns to face the look point
    float wallMargin = 0.4f;      // kept between the camera and a wall in its way
    int obstacleLayers = -1;      // layer bits a wall may be on

    // Snaps to the wanted pose now (start of a level, after a teleport).
    void snap();
    // Where the camera would stand with no smoothing and no walls.
    Vector3 wantedPosition() const;
    // Whether the last update pulled the camera in front of a wall.
    bool blocked() const { return blocked_; }

    void onStart() override;
    void lateUpdate() override;

  private:
    Transform* followed() const;
    void targetPose(Vector3& position, Quaternion& rotation) const;
    Vector3 lookPoint(Vector3 pos, Quaternion rot) const;
    Vector3 wanted(Vector3 pos, Quaternion rot) const;
    Vector3 keepOutOfWalls(Vector3 look, Vector3 camera);

    bool blocked_ = false;
};

}  // namespace pv
