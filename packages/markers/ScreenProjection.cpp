#include "packages/markers/ScreenProjection.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace pv {

namespace {
// Camera space: x right, y up, z along the view (left-handed, as the world).
Vector3 toCameraSpace(const Camera& camera, Vector3 world) {
    const Transform& t = camera.gameObject().transform();
    return t.rotation().inverse() * (world - t.position());
}
}  // namespace

ScreenPoint worldToScreen(const Camera& camera, Vector3 world, int w, int h) {
    ScreenPoint out;
    Vector3 c = toCameraSpace(camera, world);
    out.depth = c.z;
    out.side = {c.x, -c.y};
    const ViewportRect& vp = camera.rect;
    float vw = vp.w * float(w), vh = vp.h * float(h);
    if (vw <= 0 || vh <= 0) return out;
    float aspect = vw / vh;
    float halfH;  // half the view's height at the point's depth
    if (camera.orthographic) {
        halfH = camera.orthographicSize;
    } else {
        // Behind the camera the point is mirrored through the view axis; use its distance so the
        // direction from the centre stays the side the target is on.
        float z = std::fabs(c.z) < 1e-4f ? 1e-4f : std::fabs(c.z);
        halfH = z * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    }
    if (halfH <= 0) return out;
    float nx = c.x / (halfH * aspect), ny = c.y / halfH;  // -1..1 inside the view
    float px = vp.x * float(w) + (nx + 1) * 0.5f * vw;
    float pyUp = vp.y * float(h) + (ny + 1) * 0.5f * vh;
    out.pixel = {px, float(h) - pyUp};
    out.inFront = c.z > camera.nearClip || (camera.orthographic && c.z > 0);
    out.onScreen = out.inFront && std::fabs(nx) <= 1 && std::fabs(ny) <= 1;
    return out;
}

Vector2 clampToScreenEdge(const ScreenPoint& p, int w, int h, float margin) {
    Vector2 centre{float(w) * 0.5f, float(h) * 0.5f};
    float hx = std::fmax(centre.x - margin, 0.0f), hy = std::fmax(centre.y - margin, 0.0f);
    Vector2 d = p.pixel - centre;
    if (p.inFront && std::fabs(d.x) <= hx && std::fabs(d.y) <= hy) return p.pixel;
    if (!p.inFront) {
        // From behind, the projected spot can land anywhere (even the middle); push it out along the
        // target's side, and straight down when it is dead behind.
        d = p.side;
        if (d.sqrMagnitude() < 1e-8f) d = {0, 1};
    }
    float sx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
    float sy = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
    float s = std::fmin(sx, sy);
    if (s > 1e29f) return centre;
    return centre + d * s;
}

}  // namespace pv
