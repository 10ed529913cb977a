#pragma once
// Camera and light matrices for GL from the left-handed, y-up world (cameras look along +z),
// and sphere-against-frustum culling. Matrices are column-major like pv::Matrix4.
#include "engine/core/Math.h"

namespace pv {

// World to view: x right, y up, z along `forward`.
Matrix4 viewMatrix(Vector3 eye, Vector3 forward, Vector3 up);
Matrix4 viewMatrix(Vector3 eye, Quaternion rotation);
// View to GL clip space (depth -1..1) for a vertical field of view in degrees.
Matrix4 perspective(float fovDeg, float aspect, float nearClip, float farClip);
// A box of half-width `halfWidth` and half-height `halfHeight` around the view axis, depth
// nearClip..farClip.
Matrix4 orthographic(float halfWidth, float halfHeight, float nearClip, float farClip);
// Inverse transpose of the upper 3x3 (normals under non-uniform scale), as 9 floats column-major.
void normalMatrix(const Matrix4& world, float out[9]);
// Largest axis scale of a world matrix (for bounding spheres).
float maxScale(const Matrix4& world);

struct Frustum {
    float planes[6][4];  // a*x + b*y + c*z + d >= 0 inside, normalised
    static Frustum fromViewProjection(const Matrix4& vp);
    bool intersectsSphere(Vector3 c, float r) const;
    // Whether an axis-aligned box is at least partly inside (never false for one that is): tighter
    // than its bounding sphere for a flat, wide box (a merged block seen from above or by the sun).
    bool intersectsBox(Vector3 lo, Vector3 hi) const;
};

}  // namespace pv
