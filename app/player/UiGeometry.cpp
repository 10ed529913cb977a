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

// A quad of target pixels [x0, x1] x [y0, y1] showing the sprite's uvs [u0, u1] x [v0, v1], drawn
// only over the cells of a grid across it where some texel the filter reads there is not clear,
// as runs of cells along each row (rows with the same runs as the row above extend its rects).
// Cells meet at the same coordinates, and the outer ones end at the quad's own corners, so no
// pixel is drawn twice or left out.
void emitCoveredQuad(Color colour, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const SpriteCoverage& cov, std::vector<UiVertex>& out) {
    constexpr int kCells = 16;
    const float sw = float(cov.width()), sh = float(cov.height());
    const float tw = (u1 - u0) * sw, th = (v1 - v0) * sh;  // texels across
    if (x1 <= x0 || y1 <= y0) return;
    auto lerp = [](float a, float b, int k) { return k == kCells ? b : a + (b - a) * float(k) / kCells; };
    auto quad = [&](int i0, int j0, int i1, int j1) {
        const float ax = lerp(x0, x1, i0), bx = lerp(x0, x1, i1), ay = lerp(y0, y1, j0), by = lerp(y0, y1, j1);
        const float au = lerp(u0, u1, i0), bu = lerp(u0, u1, i1), av = lerp(v0, v1, j0), bv = lerp(v0, v1, j1);
        const UiVertex a{ax, ay, au, av, colour}, b{bx, ay, bu, av, colour}, c{bx, by, bu, bv, colour},
            d{ax, by, au, bv, colour};
        out.insert(out.end(), {a, b, c, a, c, d});
    };
    // Texels a pixel steps over, and so how far from a pixel's texel the filter reads: bilinear
    // on the coarsest mip level it blends in, 2^level texels wide (level 0 when magnified), with
    // room for the driver's own estimate of the level and for turning. A quad of a few texels,
    // or one drawn very small, is drawn whole.
    const float ratio = std::max(tw / (x1 - x0), th / (y1 - y0));
    if (!(ratio <= 16) || tw < kCells || th < kCells) {  // uvs running backwards: whole, too
        quad(0, 0, kCells, kCells);
        return;
    }
    const int level = ratio * 1.5f <= 1 ? 0 : int(std::ceil(std::log2(ratio * 1.5f)));
    const int reach = (2 << level) + 1;
    const float tx0 = u0 * sw, ty0 = v0 * sh;
    bool shows[kCells][kCells];
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)  // cell i: texels [tx0 + tw i / n, tx0 + tw (i + 1) / n)
            shows[j][i] = cov.any(int(std::floor(tx0 + tw * float(i) / kCells)) - reach,
                                  int(std::floor(ty0 + th * float(j) / kCells)) - reach,
                                  int(std::ceil(tx0 + tw * float(i + 1) / kCells)) + reach,
                                  int(std::ceil(ty0 + th * float(j + 1) / kCells)) + reach);
    // Rows whose cells show alike make one rect per run of showing cells.
    for (int j = 0; j < kCells;) {
        int end = j + 1;
        while (end < kCells && std::equal(shows[j], shows[j] + kCells, shows[end])) ++end;
        for (int i = 0; i < kCells;) {
            if (!shows[j][i]) {
                ++i;
                continue;
            }
            int run = i;
            while (run < kCells && shows[j][run]) ++run;
            quad(i, j, run, end);
            i = run;
        }
        j = end;
    }
}

// Nine quads: corners at the sprite's border size (times sliceScale, shrunk evenly both ways where
// the rect is too small for two borders, so round corners stay round), edges stretched one way,
// the middle both ways.
void emitSliced(const DrawUI& e, const UiTransform& tr, const SpriteCoverage* cov, std::vector<UiVertex>& out) {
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
            if (cov) {
                emitCoveredQuad(e.color, (e.x + xs[i]) * tr.scaleX, (e.y + ys[j]) * tr.scaleY,
                                (e.x + xs[i + 1]) * tr.scaleX, (e.y + ys[j + 1]) * tr.scaleY, us[i], vs[j], us[i + 1],
                                vs[j + 1], *cov, out);
                continue;
            }
            vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
            vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1);
        }
}

}  // namespace

SpriteCoverage::SpriteCoverage(const TextureData& sprite) {
    const std::vector<uint8_t>& px = sprite.pixels();
    w_ = sprite.width, h_ = sprite.height;
    if (w_ <= 0 || h_ <= 0 || px.size() < size_t(w_) * size_t(h_) * 4) {
        w_ = h_ = 0;
        return;
    }
    bw_ = (w_ + kBlock - 1) / kBlock, bh_ = (h_ + kBlock - 1) / kBlock;
    std::vector<uint8_t> block(size_t(bw_) * size_t(bh_), 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (px[(size_t(y) * size_t(w_) + size_t(x)) * 4 + 3]) block[size_t(y / kBlock) * size_t(bw_) + size_t(x / kBlock)] = 1;
    sums_.assign(size_t(bw_ + 1) * size_t(bh_ + 1), 0);
    for (int by = 0; by < bh_; ++by)
        for (int bx = 0; bx < bw_; ++bx)
            sums_[size_t(by + 1) * size_t(bw_ + 1) + size_t(bx + 1)] =
                block[size_t(by) * size_t(bw_) + size_t(bx)] + sums_[size_t(by) * size_t(bw_ + 1) + size_t(bx + 1)] +
                sums_[size_t(by + 1) * size_t(bw_ + 1) + size_t(bx)] - sums_[size_t(by) * size_t(bw_ + 1) + size_t(bx)];
}

bool SpriteCoverage::any(int x0, int y0, int x1, int y1) const {
    if (sums_.empty()) return true;  // no pixels to judge by: it may show anywhere
    // In whole blocks, rounded outward: a block shows when any of its texels does.
    const int bx0 = std::clamp(x0, 0, w_) / kBlock, by0 = std::clamp(y0, 0, h_) / kBlock;
    const int bx1 = (std::clamp(x1, 0, w_) + kBlock - 1) / kBlock, by1 = (std::clamp(y1, 0, h_) + kBlock - 1) / kBlock;
    if (bx1 <= bx0 || by1 <= by0) return false;
    auto s = [&](int bx, int by) { return sums_[size_t(by) * size_t(bw_ + 1) + size_t(bx)]; };
    return s(bx1, by1) - s(bx0, by1) - s(bx1, by0) + s(bx0, by0) > 0;
}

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

void appendImageTriangles(const DrawUI& e, const UiTransform& tr, std::vector<UiVertex>& out,
                          const SpriteCoverage* coverage) {
    if (e.w <= 0 || e.h <= 0 || e.color.a <= 0) return;
    float amount = Mathf::clamp01(e.fillAmount);
    size_t first = out.size();
    switch (e.fill) {
        case DrawUI::Fill::None:
            if (e.sliceScale > 0 && e.sprite && e.sprite->hasBorder()) emitSliced(e, tr, coverage, out);
            else if (coverage)
                emitCoveredQuad(e.color, e.x * tr.scaleX, e.y * tr.scaleY, (e.x + e.w) * tr.scaleX,
                                (e.y + e.h) * tr.scaleY, 0, 0, 1, 1, *coverage, out);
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
