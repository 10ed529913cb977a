#pragma once
// A sphere of `radius` around `center` (scaled by the largest axis of the object's scale).
#include "engine/physics/Collider.h"

namespace pv {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    btCollisionShape* createShape(Vector3 lossyScale, bool forDynamicBody) const override;
    uint64_t shapeSignature() const override;
};

}  // namespace pv
