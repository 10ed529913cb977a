#pragma once
// CPU-side geometry of UI images and text: fills, rotation about the pivot, text layout. Positions
// are in target pixels (y down); image UVs have v = 0 at the top row of the sprite.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"

namespace pv {

struct UiVertex {
    float x, y, u, v;
    Color color;
};

// Where the UI of a frame lands on the target: window pixels times scale.
struct UiTransform {
    float scaleX = 1, scaleY = 1;
};

// Appends the triangles (3 vertices each) of an image element with its fill and rotation; an
// unfilled image with sliceScale and a sprite with borders as nine quads.
// Nothing is appended for an empty rect, a zero fill or a fully transparent colour.
void appendImageTriangles(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out);

// Rotates the vertices [first, end) about the element's pivot (clockwise on screen).
void rotateAboutPivot(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out, size_t first);

}  // namespace pv
