#pragma once
// The rectangle of a UI element, laid out in its parent's rectangle: the anchors are fractions of
// the parent's rect (equal anchors pin a point, different ones stretch), sizeDelta is the size beyond
// what the anchors give, anchoredPosition places the pivot relative to the anchors' reference point.
// An object with a RectTransform under a canvas is a UI element; its Transform's rotation (about z)
// and scale apply about the pivot, its Transform position is not used. Objects without a
// RectTransform between elements pass their parent's rect through unchanged.
#include <array>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace pv {

class Canvas;

class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Convenience for code-built UI: pins the element at one anchor point with a fixed size.
    void place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint = {0.5f, 0.5f});
    // Stretches the element over its parent, inset by the given margins (canvas units).
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // This element's frame given its parent's frame.
    UiFrame layoutIn(const UiFrame& parent) const;
    // Where the element is now; nothing when it is not under an enabled canvas.
    std::optional<UiFrame> frame() const;
    // Its rect in its own space (origin at the pivot).
    std::optional<UiRect> rect() const;
    // Centre of its rect in window pixels.
    std::optional<Vector2> windowCenter() const;
    // The four corners in window pixels: lower-left, upper-left, upper-right, lower-right.
    std::optional<std::array<Vector2, 4>> windowCorners() const;
    // A window pixel in the element's local space; false when it is not laid out.
    bool windowToLocal(Vector2 window, Vector2& local) const;
    bool containsWindowPoint(Vector2 window) const;

    // The frame of any object under a canvas (its own RectTransform, or passed through).
    static std::optional<UiFrame> frameOf(const SceneObject& obj);
    // The frame of a root canvas for a window of w x h pixels.
    static UiFrame rootFrame(const Canvas& canvas, int windowWidth, int windowHeight);
    // The frame an object passes on to its children, given what its parent passed on.
    static UiFrame childFrameOf(const SceneObject& obj, const UiFrame& parentFrame);
};

}  // namespace pv
