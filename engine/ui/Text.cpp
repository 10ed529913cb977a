/*
 * Turns a non-empty label into one draw item, with its font size converted to window pixels.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Text) {
    t.base("Graphic")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold);
}

void Text::appendDraw(const UiFrame& frame, std::vector<DrawUI>& out) const {
    if (text.empty()) return;
    DrawUI d = placeRect(frame, frame.rect);
    d.kind = DrawUI::Kind::Text;
    d.color = drawColor();
    d.text = text;
    // Length of the map's y column, so rotation or a flip does not alter it: c = -2, d = 0 gives
    // 2, and fontSize 24 becomes 48.
    float sy = std::sqrt(frame.toWindow.c * frame.toWindow.c + frame.toWindow.d * frame.toWindow.d);
    d.fontSize = float(fontSize) * sy;
    d.align = int(alignment);
    d.bold = bold;
    out.push_back(std::move(d));
}

}  // namespace pv
