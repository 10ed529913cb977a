#pragma once
// A static triangle mesh (roads, kerbs, ramps, buildings). On a dynamic body a triangle mesh cannot
// collide correctly, so there it becomes the convex hull of the mesh's points.
#include "engine/physics/Collider.h"
#include "engine/render/MeshData.h"

namespace pv {

class MeshCollider : public Collider {
public:
    MeshPtr mesh;

    btCollisionShape* createShape(Vector3 lossyScale, bool forDynamicBody) const override;
    uint64_t shapeSignature() const override;
};

}  // namespace pv
