#pragma once
// A screen-space canvas: the root of a UI tree. Its space is the reference resolution (1280x720 by
// default) scaled to the window by matching width or height: scale = 2^lerp(log2(w/refW),
// log2(h/refH), match). With match 0.5 a 1920x1080 window scales by 1.5 and an 800x600 one by about
// 0.73, so the canvas is 1309x818 units there. In Expand mode the scale is the smaller of w/refW and
// h/refH, so the canvas is never smaller than the reference in either direction and a layout made
// for 1280x720 fits a wider phone (19.5:9) or a squarer tablet (4:3) whole. Canvases draw in
// increasing sortingOrder, later ones in the hierarchy over earlier ones at equal order. A canvas
// under another canvas is laid out by its RectTransform like any element; with overrideSorting it
// draws as its own layer at its own order.
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace pv {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
PV_ENUM_NAMES(ScreenMatchMode, {"MatchWidthOrHeight", 0}, {"Expand", 1})

class Canvas : public Component {
  public:
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    Vector2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height; MatchWidthOrHeight mode only

    // Window pixels per canvas unit for a window of w x h pixels.
    static float scaleFor(int w, int h, Vector2 reference, float match,
                          ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
    // For the engine's current window (a nested canvas reports its root's).
    float scaleFactor() const;
    // Size of the canvas space in canvas units for the current window (root canvases).
    Vector2 canvasSize() const;

    // The outermost canvas above (or this one).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const;
    // The order this canvas draws at: its own when it is a root or overrides, else its parent's.
    int effectiveSortingOrder() const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace pv
