#pragma once
// A capsule of total `height` (end to end) and `radius` along local axis `direction` (0 x, 1 y, 2 z).
#include "engine/physics/Collider.h"

namespace pv {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    btCollisionShape* createShape(Vector3 lossyScale, bool forDynamicBody) const override;
    uint64_t shapeSignature() const override;
};

}  // namespace pv
