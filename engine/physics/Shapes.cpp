// The primitive colliders' Bullet shapes.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace pv {

PV_COMPONENT(BoxCollider) { t.base("Collider").field("size", &BoxCollider::size); }
PV_COMPONENT(SphereCollider) { t.base("Collider").field("radius", &SphereCollider::radius); }
PV_COMPONENT(CapsuleCollider) {
    t.base("Collider")
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

namespace {
// Folds the float's exact bits into the hash, so the order of calls matters and 0 and -0 give
// different results. The starting values 1, 2 and 3 used below keep the three shape types apart.
uint64_t mix(uint64_t h, float v) {
    h ^= std::bit_cast<uint32_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
// Bullet shapes lose their margin on very small sizes; keep a floor so nothing is degenerate.
constexpr float kMinExtent = 0.005f;
}  // namespace

// Bullet takes half extents, and fabs makes a mirrored scale harmless: size 2 at scale -3 gives 3,
// and size 0 gives the 0.005 floor.
btCollisionShape* BoxCollider::createShape(Vector3 s, bool) const {
    btVector3 half(std::max(kMinExtent, std::fabs(size.x * s.x) * 0.5f), std::max(kMinExtent, std::fabs(size.y * s.y) * 0.5f),
                   std::max(kMinExtent, std::fabs(size.z * s.z) * 0.5f));
    return new btBoxShape(half);
}
// The scale given to createShape is not included, so equal signatures alone do not mean equal
// shapes.
uint64_t BoxCollider::shapeSignature() const { return mix(mix(mix(1, size.x), size.y), size.z); }

btCollisionShape* SphereCollider::createShape(Vector3 s, bool) const {
    // A sphere cannot stretch, so the largest absolute scale wins: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    float k = std::max(maxAbs(s.x, s.y), std::fabs(s.z));
    return new btSphereShape(std::max(kMinExtent, std::fabs(radius) * k));
}
uint64_t SphereCollider::shapeSignature() const { return mix(2, radius); }

btCollisionShape* CapsuleCollider::createShape(Vector3 s, bool) const {
    // A direction outside 0 to 2 falls back to the nearest axis, X or Z.
    int axis = std::clamp(direction, 0, 2);
    float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
    float across = axis == 0 ? maxAbs(s.y, s.z) : (axis == 1 ? maxAbs(s.x, s.z) : maxAbs(s.x, s.y));
    float r = std::max(kMinExtent, std::fabs(radius) * across);
    // Bullet's capsule height is the distance between the two sphere centres.
    float h = std::max(0.0f, std::fabs(height * along) - 2.0f * r);
    // At scale 1, height 2 and radius 0.5 give h = 1; a height below the diameter gives h = 0, a
    // plain sphere. The unsuffixed Bullet class runs along Y.
    if (axis == 0) return new btCapsuleShapeX(r, h);
    if (axis == 2) return new btCapsuleShapeZ(r, h);
    return new btCapsuleShape(r, h);
}
uint64_t CapsuleCollider::shapeSignature() const { return mix(mix(mix(3, radius), height), float(direction)); }

}  // namespace pv
