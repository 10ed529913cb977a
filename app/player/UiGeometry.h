#pragma once
// CPU-side geometry of UI images and text: fills, rotation about the pivot, text layout. Positions
// are in target pixels (y down); image UVs have v = 0 at the top row of the sprite.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextureData.h"

namespace pv {

struct UiVertex {
    float x, y, u, v;
    Color color;
};

// Where the UI of a frame lands on the target: window pixels times scale.
struct UiTransform {
    float scaleX = 1, scaleY = 1;
};

// Where a sprite can show: which of its texels are not fully clear, kept coarsely (blocks of
// kBlock x kBlock texels, as a table of running sums) so that any rectangle of texels is asked
// in constant time. Made from the sprite's pixels once; a few KB for a 256x256 sprite.
class SpriteCoverage {
public:
    static constexpr int kBlock = 4;
    explicit SpriteCoverage(const TextureData& sprite);
    // Whether any texel in columns [x0, x1) and rows [y0, y1) (row 0 at the top; clamped to the
    // sprite) has an alpha above zero.
    bool any(int x0, int y0, int x1, int y1) const;
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_ = 0, h_ = 0, bw_ = 0, bh_ = 0;
    std::vector<uint32_t> sums_;  // (bw_ + 1) x (bh_ + 1): blocks with a texel showing above-left
};

// Appends the triangles (3 vertices each) of an image element with its fill and rotation; an
// unfilled image with sliceScale and a sprite with borders as nine quads.
// Nothing is appended for an empty rect, a zero fill or a fully transparent colour.
// With the sprite's coverage, an unfilled image (whole or nine-sliced) is drawn only over the parts of
// its rect where some texel the filter reads there is not clear: a clear texel blended over the
// picture changes nothing, but a software driver shades every pixel a triangle covers (round
// buttons, the steering wheel's ring, a frame around the map). The pixels are the same.
void appendImageTriangles(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out,
                          const SpriteCoverage* coverage = nullptr);

// Rotates the vertices [first, end) about the element's pivot (clockwise on screen).
void rotateAboutPivot(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out, size_t first);

}  // namespace pv
