#pragma once
// Small value types of the UI: rectangles, the 2D affine map from an element's own space to window
// pixels, and a float field that stays within 0..1 (fill amounts) even when a scene file says more.
//
// Spaces: an element's local space has its origin at the element's pivot, x right and y up, in
// canvas units (reference pixels). Window space is pixels with the origin at the top-left, y down,
// as pointer events and draw items use.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace pv {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 applyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    // False when the map collapses (a zero scale): nothing can be hit then.
    bool invert(Affine2& out) const {
        float det = determinant();
        if (std::fabs(det) < 1e-12f) return false;
        float id = 1.0f / det;
        out.a = d * id;
        out.b = -b * id;
        out.c = -c * id;
        out.d = a * id;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    static Affine2 translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Counter-clockwise in a y-up space.
    static Affine2 rotation(float degrees) {
        float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    static Affine2 scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
};

// Where an element is: its rectangle in its own local space and the map from there to the window.
struct UiFrame {
    UiRect rect;
    Vector2 pivot{0.5f, 0.5f};
    Affine2 toWindow;
    float canvasScale = 1;  // the root canvas's scale factor (window pixels per canvas unit)

    Vector2 windowPoint(Vector2 local) const { return toWindow.apply(local); }
    Vector2 windowCenter() const { return toWindow.apply(rect.center()); }
    bool toLocal(Vector2 window, Vector2& local) const {
        Affine2 inv;
        if (!toWindow.invert(inv)) return false;
        local = inv.apply(window);
        return true;
    }
};

// A float that is always within 0..1; NaN reads as 0.
struct UnitFloat {
    float v = 1;
    static float clamp(float x) { return x >= 0 ? (x <= 1 ? x : 1.0f) : 0.0f; }
};

template <>
struct FieldCodec<UnitFloat> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "float"; }
    static void decode(const nlohmann::json& j, UnitFloat& v, FieldContext&) {
        v.v = UnitFloat::clamp(detail::number(j));
    }
    static nlohmann::json encode(UnitFloat v) { return v.v; }
};

}  // namespace pv
