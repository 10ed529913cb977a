#pragma once
// A box of `size` (local units, scaled by the object's scale) around `center`.
#include "engine/physics/Collider.h"

namespace pv {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};

    btCollisionShape* createShape(Vector3 lossyScale, bool forDynamicBody) const override;
    uint64_t shapeSignature() const override;
};

}  // namespace pv
