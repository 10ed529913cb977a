/*
 * Works out where a UI element lies by walking from the outermost canvas down to it, each step
 * turning the parent's frame into the child's. A frame pairs a rect in local units, its origin at
 * the pivot, with a transform from that space to window pixels. Nothing is cached: frame() and the
 * queries built on it repeat the walk from the current fields and window size, and give an empty
 * or false result when there is no enabled canvas to start from.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace pv {

PV_COMPONENT(RectTransform) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivotPoint;
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // With the anchors at the parent's edges, sizeDelta adds to the parent's size, so margins go
    // in negated: left 10 and right 30 give -40 in width, and the centre moves by (10 - 30) / 2 =
    // -10.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

namespace {
// The Transform's rotation about z (counter-clockwise, y up) and its x/y scale.
Affine2 rotationAndScale(const Transform& t) {
    // The angle comes from where the x axis points in the xy plane, so any rotation reduces to one
    // flat angle.
    Vector3 r = t.localRotation() * Vector3::right();
    float deg = std::atan2(r.y, r.x) * Mathf::Rad2Deg;
    Vector3 s = t.localScale();
    Affine2 m = Affine2::scale({s.x, s.y});
    // Scale applies before rotation, so an uneven scale stretches along the element's own axes.
    if (deg != 0) m = Affine2::rotation(deg) * m;
    return m;
}
}  // namespace

UiFrame RectTransform::layoutIn(const UiFrame& parent) const {
    const UiRect& p = parent.rect;
    Vector2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    Vector2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    // In a parent 200 wide starting at x = -100, anchors 0 and 1 with sizeDelta -40 give a width
    // of 160. A pivot of 0.25 then picks the reference point a quarter of the way between the
    // anchors, at x = -50, and anchoredPosition counts from there.
    Vector2 size = aMax - aMin + sizeDelta;
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    Vector2 at = ref + anchoredPosition;
    UiFrame f;
    f.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    f.pivot = pivot;
    f.canvasScale = parent.canvasScale;
    f.toWindow = parent.toWindow * Affine2::translation(at) * rotationAndScale(transform());
    return f;
}

UiFrame RectTransform::rootFrame(const Canvas& canvas, int w, int h) {
    float s =
        Canvas::scaleFor(w, h, canvas.referenceResolution, canvas.matchWidthOrHeight, canvas.screenMatchMode);
    UiFrame f;
    float cw = float(w) / s, ch = float(h) / s;
    f.rect = {-cw * 0.5f, -ch * 0.5f, cw, ch};
    f.pivot = {0.5f, 0.5f};
    f.canvasScale = s;
    // Canvas space has y up with its origin at the window centre; the window has y down.
    f.toWindow = {s, 0, 0, -s, float(w) * 0.5f, float(h) * 0.5f};
    return f;
}

UiFrame RectTransform::childFrameOf(const SceneObject& obj, const UiFrame& parentFrame) {
    if (const auto* rt = obj.getComponent<RectTransform>()) return rt->layoutIn(parentFrame);
    return parentFrame;
}

std::optional<UiFrame> RectTransform::frameOf(const SceneObject& obj) {
    // The chain from the outermost enabled canvas down to obj.
    std::vector<const SceneObject*> chain;
    const Canvas* root = nullptr;
    size_t rootAt = 0;
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        chain.push_back(t->owner());
        if (const Canvas* c = t->owner()->getComponent<Canvas>()) {
            if (!c->enabled()) return std::nullopt;  // a disabled canvas shows nothing of its tree
            // A higher canvas overwrites a nested one, so the walk ends with the outermost;
            // objects above it play no part in the layout.
            root = c;
            rootAt = chain.size() - 1;
        }
    }
    if (!root || !root->isActiveAndEnabled()) return std::nullopt;
    Engine* e = obj.engine();
    if (!e) return std::nullopt;
    UiFrame f = rootFrame(*root, e->screenWidth(), e->screenHeight());
    // Runs from just below the root, at rootAt - 1, down to obj at index 0. When obj is itself the
    // root the loop does not run and obj gets the root frame.
    for (size_t i = rootAt; i-- > 0;) f = childFrameOf(*chain[i], f);
    return f;
}

std::optional<UiFrame> RectTransform::frame() const {
    return frameOf(gameObject());
}

std::optional<UiRect> RectTransform::rect() const {
    if (auto f = frame()) return f->rect;
    return std::nullopt;
}

std::optional<Vector2> RectTransform::windowCenter() const {
    if (auto f = frame()) return f->windowCenter();
    return std::nullopt;
}

std::optional<std::array<Vector2, 4>> RectTransform::windowCorners() const {
    auto f = frame();
    if (!f) return std::nullopt;
    const UiRect& r = f->rect;
    return std::array<Vector2, 4>{f->windowPoint({r.x, r.y}), f->windowPoint({r.x, r.yMax()}),
                                  f->windowPoint({r.xMax(), r.yMax()}), f->windowPoint({r.xMax(), r.y})};
}

bool RectTransform::windowToLocal(Vector2 window, Vector2& local) const {
    auto f = frame();
    return f && f->toLocal(window, local);
}

bool RectTransform::containsWindowPoint(Vector2 window) const {
    auto f = frame();
    Vector2 local;
    return f && f->toLocal(window, local) && f->rect.contains(local);
}

}  // namespace pv
