/*
 * Turns held controls into a cannon pose: Turn and Tilt store a direction, and lateUpdate advances
 * the angles by it and places the cannon on the bus. Spray acts at once by switching the jet
 * object.
 */
#include "game/career/WaterCannon.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(WaterCannon) {
    t.field("pipe", &WaterCannon::pipe)
        .field("mount", &WaterCannon::mount)
        .field("yawSpeed", &WaterCannon::yawSpeed)
        .field("pitchSpeed", &WaterCannon::pitchSpeed)
        .field("minPitch", &WaterCannon::minPitch)
        .field("maxPitch", &WaterCannon::maxPitch)
        .field("yaw", &WaterCannon::yaw)
        .field("pitch", &WaterCannon::pitch)
        .op("Turn", &WaterCannon::Turn)
        .op("Tilt", &WaterCannon::Tilt)
        .op("Spray", &WaterCannon::Spray);
}

void WaterCannon::Turn(int direction) {
    turn_ = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
}
void WaterCannon::Tilt(int direction) {
    tilt_ = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
}

void WaterCannon::Spray(bool on) {
    guarded([&] { pipe->setActive(on); });
}

void WaterCannon::lateUpdate() {
    guarded([&] {
        float dt = time().deltaTime;
        // Wraps yaw into -180 to 180: 179.5 plus a step of 1 gives 180.5, which becomes -179.5.
        // Pitch below is clamped instead and stops at its limits.
        yaw = Mathf::repeat(yaw + float(turn_) * yawSpeed * dt + 180.0f, 360.0f) - 180.0f;
        pitch = Mathf::clamp(pitch + float(tilt_) * pitchSpeed * dt, minPitch, maxPitch);
        SceneObject* bus = engine().findWithTag("Player");
        if (!bus) return;
        const Transform& b = bus->transform();
        float heading = b.eulerAngles().y;
        transform().setPosition(b.transformPoint(mount));
        // Only the bus's heading is used, so its lean does not tilt the aim, though it does move
        // the mount point.
        transform().setRotation(Quaternion::euler(-pitch, heading + yaw, 0));
    });
}

}  // namespace pv
