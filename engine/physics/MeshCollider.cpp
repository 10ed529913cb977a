/*
 * Builds the Bullet shape for a mesh: a convex hull for dynamic bodies, otherwise a triangle mesh,
 * or an empty shape when there is no usable geometry.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(MeshCollider) { t.base("Collider").field("mesh", &MeshCollider::mesh); }

namespace {
// A triangle mesh shape that owns the triangles it points into.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The base is initialised before mesh_, so m still holds the mesh when its pointer is read.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m) : btBvhTriangleMeshShape(m.get(), true), mesh_(std::move(m)) {}

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};
}  // namespace

btCollisionShape* MeshCollider::createShape(Vector3 s, bool forDynamicBody) const {
    if (!mesh || mesh->positions.empty()) return new btEmptyShape();
    const auto& p = mesh->positions;
    // Scale is baked into the points, so a new scale needs a new shape.
    auto at = [&](uint32_t i) { return btVector3(p[i].x * s.x, p[i].y * s.y, p[i].z * s.z); };
    if (forDynamicBody) {
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounds update, which then runs once after the loop.
        for (uint32_t i = 0; i < p.size(); ++i) hull->addPoint(at(i), false);
        hull->recalcLocalAabb();
        return hull;
    }
    const auto& idx = mesh->indices;
    if (idx.size() < 3) return new btEmptyShape();
    auto tri = std::make_unique<btTriangleMesh>(true, false);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // A triangle with an index past the last point is dropped.
        if (idx[i] >= p.size() || idx[i + 1] >= p.size() || idx[i + 2] >= p.size()) continue;
        tri->addTriangle(at(idx[i]), at(idx[i + 1]), at(idx[i + 2]), false);
    }
    if (tri->getNumTriangles() == 0) return new btEmptyShape();
    return new OwnedMeshShape(std::move(tri));
}

uint64_t MeshCollider::shapeSignature() const {
    if (!mesh) return 4;
    // Swapping the mesh or bumping its version changes the result; the shift leaves the low byte
    // to small version numbers.
    return (uint64_t(uintptr_t(mesh.get())) << 8) ^ mesh->version ^ 4;
}

}  // namespace pv
