/*
 * Builds the view, projection and normal matrices and culls spheres and boxes against a frustum.
 * Element [column * 4 + row] is the layout throughout. The view matrix keeps depth positive in
 * front of the eye, which both projections count on when they map near..far to -1..1. Frustum
 * planes come out in whatever space the given matrix starts from, so projection * view yields
 * world-space planes.
 */
#include "app/player/CameraMath.h"

#include <algorithm>
#include <cmath>

namespace pv {

Matrix4 viewMatrix(Vector3 eye, Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    // With up = +y and forward = +z this order of operands gives +x; swapping them would mirror
    // the image.
    Vector3 r = Vector3::cross(up, f).normalized();
    if (r.sqrMagnitude() == 0) r = Vector3::cross(Vector3::forward(), f).normalized();  // looking straight up/down
    Vector3 u = Vector3::cross(f, r);
    Matrix4 m;
    float* a = m.m;
    // The axes are the rows of the rotation, and the last column moves the eye to the origin.
    a[0] = r.x, a[4] = r.y, a[8] = r.z, a[12] = -Vector3::dot(r, eye);
    a[1] = u.x, a[5] = u.y, a[9] = u.z, a[13] = -Vector3::dot(u, eye);
    a[2] = f.x, a[6] = f.y, a[10] = f.z, a[14] = -Vector3::dot(f, eye);
    a[3] = 0, a[7] = 0, a[11] = 0, a[15] = 1;
    return m;
}

Matrix4 viewMatrix(Vector3 eye, Quaternion rotation) {
    return viewMatrix(eye, rotation * Vector3::forward(), rotation * Vector3::up());
}

Matrix4 perspective(float fovDeg, float aspect, float n, float f) {
    // Cotangent of half the angle: 90 degrees gives 1. The clamp keeps the tangent positive and
    // finite.
    float t = 1.0f / std::tan(std::clamp(fovDeg, 1.0f, 179.0f) * Mathf::Deg2Rad * 0.5f);
    aspect = aspect > 0 ? aspect : 1;
    n = std::max(n, 0.001f);
    // Keeps f - n above zero for the divisions below.
    f = std::max(f, n * 1.001f);
    Matrix4 m;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[0] = t / aspect;
    m.m[5] = t;
    // With n = 1 and f = 3 these are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 / 3 = 1.
    m.m[10] = (f + n) / (f - n);
    m.m[11] = 1;  // w = z: the camera looks along +z
    m.m[14] = -2 * f * n / (f - n);
    return m;
}

Matrix4 orthographic(float hw, float hh, float n, float f) {
    // Unlike perspective(), this writes just four elements and relies on a default Matrix4 being
    // the identity for the rest, w included.
    Matrix4 m;
    hw = std::max(hw, 0.001f);
    hh = std::max(hh, 0.001f);
    f = std::max(f, n + 0.001f);
    m.m[0] = 1 / hw;
    m.m[5] = 1 / hh;
    m.m[10] = 2 / (f - n);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

void normalMatrix(const Matrix4& w, float out[9]) {
    const float* a = w.m;
    // Cofactors of the upper 3x3 equal det * inverse transpose; the scale does not matter once
    // the shader normalises, but the sign does.
    float c00 = a[5] * a[10] - a[9] * a[6], c01 = a[9] * a[2] - a[1] * a[10], c02 = a[1] * a[6] - a[5] * a[2];
    float c10 = a[8] * a[6] - a[4] * a[10], c11 = a[0] * a[10] - a[8] * a[2], c12 = a[4] * a[2] - a[0] * a[6];
    float c20 = a[4] * a[9] - a[8] * a[5], c21 = a[8] * a[1] - a[0] * a[9], c22 = a[0] * a[5] - a[4] * a[1];
    float det = a[0] * c00 + a[4] * c01 + a[8] * c02;
    // A mirroring scale of (-1, 1, 1) has cofactors (1, -1, -1) and det -1; the flip restores (-1,
    // 1, 1).
    float s = det < 0 ? -1.0f : 1.0f;
    // cRC is the cofactor of row R, column C; column-major out.
    out[0] = c00 * s, out[1] = c10 * s, out[2] = c20 * s;
    out[3] = c01 * s, out[4] = c11 * s, out[5] = c21 * s;
    out[6] = c02 * s, out[7] = c12 * s, out[8] = c22 * s;
}

float maxScale(const Matrix4& w) {
    const float* a = w.m;
    float sx = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    float sy = a[4] * a[4] + a[5] * a[5] + a[6] * a[6];
    float sz = a[8] * a[8] + a[9] * a[9] + a[10] * a[10];
    // Each sum is the squared length of a transformed unit axis, so one root after the maximum is
    // enough.
    return std::sqrt(std::max({sx, sy, sz}));
}

Frustum Frustum::fromViewProjection(const Matrix4& vp) {
    Frustum fr;
    auto row = [&](int i, int k) { return vp.m[k * 4 + i]; };
    // Planes come in pairs per axis: even p is w + axis >= 0, odd p is w - axis >= 0.
    for (int p = 0; p < 6; ++p) {
        int axis = p / 2;
        float sgn = (p % 2 == 0) ? 1.0f : -1.0f;
        float len = 0;
        for (int k = 0; k < 4; ++k) {
            fr.planes[p][k] = row(3, k) + sgn * row(axis, k);
            if (k < 3) len += fr.planes[p][k] * fr.planes[p][k];
        }
        // The length covers the normal alone, so the fourth value becomes a true distance that a
        // radius can be compared with.
        len = std::sqrt(len);
        if (len > 0)
            for (float& v : fr.planes[p]) v /= len;
    }
    return fr;
}

// May accept a sphere that lies just outside a corner, but does not reject one that reaches
// inside.
bool Frustum::intersectsSphere(Vector3 c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

// The box's corner farthest along each plane's normal: outside if even that one is.
bool Frustum::intersectsBox(Vector3 lo, Vector3 hi) const {
    for (const auto& p : planes) {
        const float x = p[0] >= 0 ? hi.x : lo.x, y = p[1] >= 0 ? hi.y : lo.y, z = p[2] >= 0 ? hi.z : lo.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

}  // namespace pv
