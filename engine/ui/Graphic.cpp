#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Graphic) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

Color Graphic::drawColor() const {
    Color c = color * tint_;
    c.a *= alphaFactor_;
    return c;
}

DrawUI Graphic::placeRect(const UiFrame& frame, const UiRect& r) {
    const Affine2& m = frame.toWindow;
    DrawUI d;
    float sx = std::sqrt(m.a * m.a + m.b * m.b);  // window pixels per local unit along x
    float sy = std::sqrt(m.c * m.c + m.d * m.d);
    d.w = r.width * sx;
    d.h = r.height * sy;
    // The element's pivot (local origin), measured from the rect's left and top edges.
    d.pivotX = r.width != 0 ? -r.x / r.width : 0.5f;
    d.pivotY = r.height != 0 ? r.yMax() / r.height : 0.5f;
    Vector2 p = m.apply({0, 0});
    d.x = p.x - d.pivotX * d.w;
    d.y = p.y - d.pivotY * d.h;
    // Window y points down, so the angle of the local x axis there is clockwise on screen.
    float deg = std::atan2(m.b, m.a) * Mathf::Rad2Deg;
    d.rotationDeg = std::fabs(deg) < 1e-4f ? 0.0f : deg;
    return d;
}

}  // namespace pv
