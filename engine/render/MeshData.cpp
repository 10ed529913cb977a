/*
 * Computes a mesh's axis-aligned bounds. They grow from the first vertex, not from zero, so the
 * origin is not pulled in; no vertices gives a zero box.
 */
#include "engine/render/MeshData.h"

#include <algorithm>

namespace pv {

void MeshData::computeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vector3{};
        return;
    }
    boundsMin = boundsMax = positions[0];
    for (const Vector3& p : positions) {
        boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
        boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
    }
}

}  // namespace pv
