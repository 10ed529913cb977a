#include "packages/vehicle/ChaseCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace pv {

PV_COMPONENT(ChaseCamera) {
    t.optionalField("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("lookAhead", &ChaseCamera::lookAhead)
        .field("followSharpness", &ChaseCamera::followSharpness)
        .field("turnSharpness", &ChaseCamera::turnSharpness)
        .field("wallMargin", &ChaseCamera::wallMargin)
        .field("obstacleLayers", &ChaseCamera::obstacleLayers);
}

Transform* ChaseCamera::followed() const {
    if (target) return target.get();
    SceneObject* bus = engine().findWithTag("Player");
    return bus ? &bus->transform() : nullptr;
}

void ChaseCamera::targetPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = followed();
    position = t->position();
    rotation = t->rotation();
    if (auto* ps = engine().system<PhysicsSystem>()) ps->interpolatedPose(t->gameObject(), position, rotation);
}

namespace {
// The bus's heading on the ground plane (its forward when it points straight up or down).
Vector3 heading(Quaternion rot) {
    Vector3 f = rot * Vector3::forward();
    Vector3 flat{f.x, 0, f.z};
    return flat.sqrMagnitude() > 1e-6f ? flat.normalized() : Vector3::forward();
}
// The share of a gap closed in dt at a sharpness, the same whatever the frame rate.
float closing(float sharpness, float dt) { return sharpness > 0 ? 1.0f - std::exp(-sharpness * dt) : 1.0f; }
}  // namespace

Vector3 ChaseCamera::lookPoint(Vector3 pos, Quaternion rot) const {
    return pos + Vector3::up() * lookHeight + heading(rot) * lookAhead;
}

Vector3 ChaseCamera::wanted(Vector3 pos, Quaternion rot) const {
    return pos - heading(rot) * distance + Vector3::up() * height;
}

Vector3 ChaseCamera::wantedPosition() const {
    Vector3 p;
    Quaternion r;
    targetPose(p, r);
    return wanted(p, r);
}

Vector3 ChaseCamera::keepOutOfWalls(Vector3 look, Vector3 camera) {
    blocked_ = false;
    auto* ps = engine().system<PhysicsSystem>();
    if (!ps) return camera;
    Vector3 d = camera - look;
    float len = d.magnitude();
    if (len < 1e-4f) return camera;
    Vector3 dir = d / len;
    Transform* t = followed();
    const RigidBody* self = t ? t->gameObject().getComponent<RigidBody>() : nullptr;
    RaycastHit hit;
    if (!ps->raycast(look, dir, len + wallMargin, hit, uint32_t(obstacleLayers), self)) return camera;
    // A hit on the bus itself (a child collider without the body) is not a wall.
    if (t && hit.transform && (hit.transform == t || hit.transform->isChildOf(t))) return camera;
    // Stay on this side of the wall, even when it is nearer than the margin.
    float keep = std::fmax(hit.distance - wallMargin, hit.distance * 0.5f);
    if (keep >= len) return camera;
    blocked_ = true;
    return look + dir * keep;
}

void ChaseCamera::snap() {
    if (!followed()) return;
    Vector3 p;
    Quaternion r;
    targetPose(p, r);
    Vector3 look = lookPoint(p, r);
    Vector3 cam = keepOutOfWalls(look, wanted(p, r));
    transform().setPositionAndRotation(cam, Quaternion::lookRotation((look - cam).normalized()));
}

void ChaseCamera::onStart() { snap(); }

void ChaseCamera::lateUpdate() {
    if (!followed()) return;
    float dt = time().deltaTime;
    if (dt <= 0) return;  // paused: the view holds still
    Vector3 p;
    Quaternion r;
    targetPose(p, r);
    Vector3 look = lookPoint(p, r);
    Transform& self = transform();
    Vector3 cam = Vector3::lerp(self.position(), wanted(p, r), closing(followSharpness, dt));
    // Walls act at once, not smoothed: the view must never sit inside a building.
    cam = keepOutOfWalls(look, cam);
    Vector3 toLook = look - cam;
    Quaternion want = toLook.sqrMagnitude() > 1e-6f ? Quaternion::lookRotation(toLook.normalized()) : self.rotation();
    self.setPositionAndRotation(cam, Quaternion::slerp(self.rotation(), want, closing(turnSharpness, dt)));
}

}  // namespace pv
