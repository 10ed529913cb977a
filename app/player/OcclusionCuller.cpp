#include "app/player/OcclusionCuller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A box is hidden only behind surfaces nearer than it by this part of its depth, so rounding in
// the projection never hides what touches an occluder.
constexpr float kDepthMargin = 1e-4f;

// Pixel index range [first, last] of the pixels a span [lo, hi] of buffer coordinates touches,
// within [0, size); first > last when none.
void touched(float lo, float hi, int size, int& first, int& last) {
    first = int(std::floor(std::clamp(lo, -1.0f, float(size))));
    last = int(std::floor(std::clamp(hi, -1.0f, float(size))));
    first = std::max(first, 0);
    last = std::min(last, size - 1);
}

float cross2(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

}  // namespace

void OccluderShape::computeBounds() {
    if (corners.empty()) {
        boundsMin = boundsMax = {};
        return;
    }
    boundsMin = boundsMax = corners.front();
    for (const Vector3& c : corners) {
        boundsMin = {std::min(boundsMin.x, c.x), std::min(boundsMin.y, c.y), std::min(boundsMin.z, c.z)};
        boundsMax = {std::max(boundsMax.x, c.x), std::max(boundsMax.y, c.y), std::max(boundsMax.z, c.z)};
    }
}

OcclusionCuller::OcclusionCuller(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      depth_(size_t(width_) * size_t(height_), 0.0f) {}

void OcclusionCuller::begin(const Matrix4& viewProj, Vector3 eye) {
    viewProj_ = viewProj;
    eye_ = eye;
    std::fill(depth_.begin(), depth_.end(), 0.0f);
}

bool OcclusionCuller::project(Vector3 p, Projected& out) const {
    const float* m = viewProj_.m;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (!(w > 1e-6f) || z < -w || !std::isfinite(x) || !std::isfinite(y)) return false;
    const float inv = 1.0f / w;
    out = {(x * inv + 1.0f) * 0.5f * float(width_), (y * inv + 1.0f) * 0.5f * float(height_), inv};
    return true;
}

bool OcclusionCuller::draw(const OccluderShape& s) {
    if (s.corners.size() < 4 || s.triangles.size() < 3) return false;
    // Seen from below its base, an open underside would show what is behind it.
    if (eye_.y < s.boundsMin.y) return false;
    points_.resize(s.corners.size());
    for (size_t i = 0; i < s.corners.size(); ++i)
        if (!project(s.corners[i], points_[i])) return false;  // crosses the near plane, or holds the eye

    // The outline: the convex hull of the projected corners, anticlockwise (y up).
    hull_ = points_;
    std::sort(hull_.begin(), hull_.end(),
              [](const Projected& a, const Projected& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Projected> chain(hull_.size() * 2);
    size_t k = 0;
    auto turn = [](const Projected& o, const Projected& a, const Projected& b) {
        return cross2(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y);
    };
    for (size_t i = 0; i < hull_.size(); ++i) {
        while (k >= 2 && turn(chain[k - 2], chain[k - 1], hull_[i]) <= 0) --k;
        chain[k++] = hull_[i];
    }
    for (size_t i = hull_.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(chain[k - 2], chain[k - 1], hull_[i]) <= 0) --k;
        chain[k++] = hull_[i];
    }
    if (k < 4) return false;  // the first point closes the chain: fewer than three corners
    chain.resize(k - 1);
    hull_ = std::move(chain);

    // Only pixels wholly inside the outline can be covered.
    float minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
    for (const Projected& p : hull_)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
        maxY = std::max(maxY, p.y);
    const int i0 = std::max(0, int(std::ceil(std::clamp(minX, 0.0f, float(width_))))),
              i1 = std::min(width_ - 1, int(std::floor(std::clamp(maxX, 0.0f, float(width_)))) - 1);
    const int j0 = std::max(0, int(std::ceil(std::clamp(minY, 0.0f, float(height_))))),
              j1 = std::min(height_ - 1, int(std::floor(std::clamp(maxY, 0.0f, float(height_)))) - 1);
    if (i0 > i1 || j0 > j1) return false;
    const int bw = i1 - i0 + 1, bh = j1 - j0 + 1;
    farthest_.assign(size_t(bw) * size_t(bh), kInf);

    // Per pixel, the farthest any facing side gets over it (as 1 / depth, the least): every point
    // of a pixel inside the outline is on one of the sides facing the eye, no farther than that.
    Vector3 centre;
    for (const Vector3& c : s.corners) centre = centre + c;
    centre = centre * (1.0f / float(s.corners.size()));
    for (size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
        const uint32_t ia = s.triangles[t], ib = s.triangles[t + 1], ic = s.triangles[t + 2];
        if (ia >= s.corners.size() || ib >= s.corners.size() || ic >= s.corners.size()) continue;
        const Vector3 a = s.corners[ia];
        Vector3 n = Vector3::cross(s.corners[ib] - a, s.corners[ic] - a);
        if (Vector3::dot(n, centre - a) > 0) n = n * -1.0f;  // outwards
        if (Vector3::dot(n, eye_ - a) <= 0) continue;        // faces away, or edge on
        const Projected &pa = points_[ia], &pb = points_[ib], &pc = points_[ic];
        const float least = std::min({pa.invW, pb.invW, pc.invW});
        // 1 / depth is affine across the screen on a flat side: its least over a pixel is at a
        // corner. A sliver a pixel across or less is held at its farthest corner instead.
        const float det = cross2(pb.x - pa.x, pb.y - pa.y, pc.x - pa.x, pc.y - pa.y);
        float dx = 0, dy = 0;
        const bool flat = std::fabs(det) < 2.0f;
        if (!flat) {
            dx = cross2(pb.invW - pa.invW, pb.y - pa.y, pc.invW - pa.invW, pc.y - pa.y) / det;
            dy = cross2(pb.x - pa.x, pb.invW - pa.invW, pc.x - pa.x, pc.invW - pa.invW) / det;
        }
        int tx0, tx1, ty0, ty1;
        touched(std::min({pa.x, pb.x, pc.x}), std::max({pa.x, pb.x, pc.x}), width_, tx0, tx1);
        touched(std::min({pa.y, pb.y, pc.y}), std::max({pa.y, pb.y, pc.y}), height_, ty0, ty1);
        tx0 = std::max(tx0, i0), tx1 = std::min(tx1, i1), ty0 = std::max(ty0, j0), ty1 = std::min(ty1, j1);
        const float cornerStep = std::min(dx, 0.0f) + std::min(dy, 0.0f);
        for (int j = ty0; j <= ty1; ++j) {
            float* row = &farthest_[size_t(j - j0) * size_t(bw)];
            for (int i = tx0; i <= tx1; ++i) {
                float v = least;
                if (!flat)
                    v = std::max(least,
                                 pa.invW + dx * (float(i) - pa.x) + dy * (float(j) - pa.y) + cornerStep);
                float& f = row[i - i0];
                f = std::min(f, v);
            }
        }
    }

    // Pixels wholly inside the outline take the shape's depth where it is nearer than what they hold.
    bool covered = false;
    const size_t edges = hull_.size();
    for (int j = j0; j <= j1; ++j) {
        const float* row = &farthest_[size_t(j - j0) * size_t(bw)];
        float* out = &depth_[size_t(j) * size_t(width_)];
        for (int i = i0; i <= i1; ++i) {
            const float f = row[i - i0];
            if (!(f > 0) || f == kInf || f <= out[i]) continue;
            bool inside = true;
            for (size_t e = 0; e < edges && inside; ++e) {
                const Projected& p = hull_[e];
                const Projected& q = hull_[(e + 1) % edges];
                const float ex = q.x - p.x, ey = q.y - p.y;
                // The edge function's least over the pixel, at the corner furthest to its right.
                const float least =
                    cross2(ex, ey, float(i) - p.x, float(j) - p.y) + std::min(0.0f, -ey) + std::min(0.0f, ex);
                inside = least >= 1e-3f * (std::fabs(ex) + std::fabs(ey));
            }
            if (!inside) continue;
            out[i] = f;
            covered = true;
        }
    }
    return covered;
}

bool OcclusionCuller::hidden(Vector3 lo, Vector3 hi) const {
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return false;
    float minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf, nearest = 0;
    for (int c = 0; c < 8; ++c) {
        const Vector3 p{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
        Projected s;
        if (!project(p, s)) return false;  // crosses the near plane
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        nearest = std::max(nearest, s.invW);
    }
    int i0, i1, j0, j1;
    touched(minX, maxX, width_, i0, i1);
    touched(minY, maxY, height_, j0, j1);
    if (i0 > i1 || j0 > j1) return false;  // off the screen: the frustum's to judge
    const float needed = nearest * (1.0f + kDepthMargin);
    for (int j = j0; j <= j1; ++j) {
        const float* row = &depth_[size_t(j) * size_t(width_)];
        for (int i = i0; i <= i1; ++i)
            if (!(row[i] > needed)) return false;
    }
    return true;
}

}  // namespace pv
