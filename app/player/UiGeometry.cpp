#include "app/player/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

struct Local {
    float s, t;  // 0..1 across the rect, t down from the top
};

void emit(const DrawUI& e, const UiTransform& tr, Local p, std::vector<UiVertex>& out) {
    out.push_back({(e.x + p.s * e.w) * tr.scaleX, (e.y + p.t * e.h) * tr.scaleY, p.s, p.t, e.color});
}

void emitRect(const DrawUI& e, const UiTransform& tr, float s0, float t0, float s1, float t1,
              std::vector<UiVertex>& out) {
    Local a{s0, t0}, b{s1, t0}, c{s1, t1}, d{s0, t1};
    emit(e, tr, a, out), emit(e, tr, b, out), emit(e, tr, c, out);
    emit(e, tr, a, out), emit(e, tr, c, out), emit(e, tr, d, out);
}

// Point where a ray from the rect's centre at angle phi (degrees, clockwise from straight up)
// leaves the rect.
Local boundaryAt(float phiDeg) {
    float r = phiDeg * Mathf::Deg2Rad;
    float dx = std::sin(r), dy = -std::cos(r);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

void emitRadial(const DrawUI& e, const UiTransform& tr, float amount, std::vector<UiVertex>& out) {
    static const float kOriginAngle[4] = {180, 90, 0, 270};  // bottom, right, top, left
    float start = kOriginAngle[std::clamp(e.fillOrigin, 0, 3)];
    float sweep = 360.0f * amount;
    float a0 = e.fillClockwise ? start : start - sweep;
    float a1 = a0 + sweep;
    // Points along the rect border from a0 to a1, with the corners in between, fanned from the centre.
    float pts[8];
    int n = 0;
    pts[n++] = a0;
    float corner = std::floor((a0 - 45.0f) / 90.0f) * 90.0f + 45.0f + 90.0f;  // first corner after a0
    for (; corner < a1 && n < 7; corner += 90.0f) pts[n++] = corner;
    pts[n++] = a1;
    Local c{0.5f, 0.5f};
    for (int i = 0; i + 1 < n; ++i) {
        emit(e, tr, c, out);
        emit(e, tr, boundaryAt(pts[i]), out);
        emit(e, tr, boundaryAt(pts[i + 1]), out);
    }
}

// Nine quads: corners at the sprite's border size (times sliceScale, shrunk evenly both ways where
// the rect is too small for two borders, so round corners stay round), edges stretched one way,
// the middle both ways.
void emitSliced(const DrawUI& e, const UiTransform& tr, std::vector<UiVertex>& out) {
    const TextureData& s = *e.sprite;
    const float sw = float(std::max(s.width, 1)), sh = float(std::max(s.height, 1));
    const float l = s.border[0], t = s.border[1], r = s.border[2], b = s.border[3];
    float k = e.sliceScale;
    if (l + r > 0) k = std::min(k, e.w / (l + r));
    if (t + b > 0) k = std::min(k, e.h / (t + b));
    const float xs[4] = {0, l * k, e.w - r * k, e.w}, ys[4] = {0, t * k, e.h - b * k, e.h};
    const float us[4] = {0, l / sw, 1 - r / sw, 1}, vs[4] = {0, t / sh, 1 - b / sh, 1};
    auto vertex = [&](int i, int j) {
        out.push_back({(e.x + xs[i]) * tr.scaleX, (e.y + ys[j]) * tr.scaleY, us[i], vs[j], e.color});
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
            vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1);
        }
}

}  // namespace

void rotateAboutPivot(const DrawUI& e, const UiTransform& tr, std::vector<UiVertex>& out, size_t first) {
    if (e.rotationDeg == 0) return;
    float px = (e.x + e.pivotX * e.w) * tr.scaleX, py = (e.y + e.pivotY * e.h) * tr.scaleY;
    float r = e.rotationDeg * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    for (size_t i = first; i < out.size(); ++i) {
        float dx = out[i].x - px, dy = out[i].y - py;
        out[i].x = px + c * dx - s * dy;  // y is down, so this turns clockwise on screen
        out[i].y = py + s * dx + c * dy;
    }
}

void appendImageTriangles(const DrawUI& e, const UiTransform& tr, std::vector<UiVertex>& out) {
    if (e.w <= 0 || e.h <= 0 || e.color.a <= 0) return;
    float amount = Mathf::clamp01(e.fillAmount);
    size_t first = out.size();
    switch (e.fill) {
        case DrawUI::Fill::None:
            if (e.sliceScale > 0 && e.sprite && e.sprite->hasBorder()) emitSliced(e, tr, out);
            else emitRect(e, tr, 0, 0, 1, 1, out);
            break;
        case DrawUI::Fill::Horizontal:
            if (amount <= 0) return;
            if (e.fillOrigin == 1) emitRect(e, tr, 1 - amount, 0, 1, 1, out);
            else emitRect(e, tr, 0, 0, amount, 1, out);
            break;
        case DrawUI::Fill::Vertical:
            if (amount <= 0) return;
            if (e.fillOrigin == 1) emitRect(e, tr, 0, 0, 1, amount, out);  // from the top down
            else emitRect(e, tr, 0, 1 - amount, 1, 1, out);              // from the bottom up
            break;
        case DrawUI::Fill::Radial360:
            if (amount <= 0) return;
            if (amount >= 1) emitRect(e, tr, 0, 0, 1, 1, out);
            else emitRadial(e, tr, amount, out);
            break;
    }
    rotateAboutPivot(e, tr, out, first);
}

}  // namespace pv
