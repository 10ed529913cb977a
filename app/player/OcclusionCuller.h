#pragma once
// Hides what stands behind the city's buildings from a perspective camera: the buildings near
// enough to matter are drawn into a small depth buffer on the CPU, then a box (a merged block's
// bounds) is hidden only if every pixel its screen rectangle touches holds a building surface
// nearer than the box's nearest corner. Conservative throughout, so nothing that shows is hidden:
// - a pixel counts as covered by a building only if the building's outline covers all of it,
//   and it holds the farthest depth any of the building's facing sides has over that pixel;
// - a building crossing the near plane (or with the eye inside it, or below its base) draws
//   nothing; a box crossing the near plane is never hidden.
// Plain CPU work, no GL: the renderer feeds it the occluders of the batches it draws.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace pv {

// A convex solid in world space, drawn opaque: its corners and its triangles (indices into the
// corners, any winding). It may be open underneath, where it stands on the ground: it hides
// nothing from an eye below its lowest corner.
struct OccluderShape {
    std::vector<Vector3> corners;
    std::vector<uint32_t> triangles;
    Vector3 boundsMin, boundsMax;
    void computeBounds();
};

class OcclusionCuller {
public:
    OcclusionCuller(int width = 256, int height = 128);

    // Starts a frame: an empty buffer seen through `viewProj` (perspective, GL clip space) from `eye`.
    void begin(const Matrix4& viewProj, Vector3 eye);
    // Draws one occluder; returns whether it covered any pixel.
    bool draw(const OccluderShape& shape);
    // Whether the world-space box [lo, hi] is behind what was drawn everywhere it could show.
    bool hidden(Vector3 lo, Vector3 hi) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // 1 / view depth per pixel of the nearest occluder wholly covering it (0: none); row 0 at the bottom.
    float depthAt(int x, int y) const { return depth_[size_t(y) * size_t(width_) + size_t(x)]; }

private:
    struct Projected {
        float x, y, invW;  // buffer pixels, 1 / view depth
    };
    // False when the point is nearer than the near plane or behind the eye.
    bool project(Vector3 p, Projected& out) const;

    int width_, height_;
    Matrix4 viewProj_;
    Vector3 eye_;
    std::vector<float> depth_;
    // Scratch kept between draws.
    std::vector<Projected> points_, hull_;
    std::vector<float> farthest_;
};

}  // namespace pv
