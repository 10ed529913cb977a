#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Image) {
    t.base("Graphic")
        .field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", Image::fillField())
        .field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
        .field("preserveAspect", &Image::preserveAspect);
}

UiRect Image::drawnRect(const UiRect& rect, Vector2 pivot) const {
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || rect.width <= 0 ||
        rect.height <= 0)
        return rect;
    float spriteAspect = float(sprite->width) / float(sprite->height);
    float rectAspect = rect.width / rect.height;
    UiRect r = rect;
    // Shrink the long side; the pivot stays where it is within the rect.
    if (spriteAspect > rectAspect) {
        r.height = rect.width / spriteAspect;
        r.y += (rect.height - r.height) * pivot.y;
    } else {
        r.width = rect.height * spriteAspect;
        r.x += (rect.width - r.width) * pivot.x;
    }
    return r;
}

void Image::appendDraw(const UiFrame& frame, std::vector<DrawUI>& out) const {
    DrawUI d = placeRect(frame, drawnRect(frame.rect, frame.pivot));
    d.kind = DrawUI::Kind::Image;
    d.color = drawColor();
    d.sprite = sprite;
    if (sliced() && frame.rect.width > 0)
        d.sliceScale = d.w / frame.rect.width;  // window pixels per local unit: a sprite pixel is one unit
    if (type == ImageType::Filled) {
        switch (fillMethod) {
            case FillMethod::Horizontal:
                d.fill = DrawUI::Fill::Horizontal;
                break;
            case FillMethod::Vertical:
                d.fill = DrawUI::Fill::Vertical;
                break;
            case FillMethod::Radial360:
                d.fill = DrawUI::Fill::Radial360;
                break;
        }
        d.fillAmount = fillAmount();
        d.fillOrigin = fillOrigin;
        d.fillClockwise = fillClockwise;
    }
    out.push_back(std::move(d));
}

namespace {

// Where an offset `d` along one side of a nine-sliced image of length `size` falls in the sprite
// (0..1): borders `lo` and `hi` in sprite pixels, drawn `k` local units a sprite pixel.
float slicedCoord(float d, float size, float lo, float hi, float spritePx, float k) {
    if (d < lo * k) return d / k / spritePx;
    if (d > size - hi * k) return 1 - (size - d) / k / spritePx;
    const float middle = size - (lo + hi) * k;
    return (lo + (d - lo * k) / middle * (spritePx - lo - hi)) / spritePx;
}

}  // namespace

bool Image::hitsLocal(const UiFrame& frame, Vector2 local) const {
    float threshold = alphaHitTestMinimumThreshold;
    if (threshold <= 0) return true;
    if (threshold > 1) return false;
    if (!sprite) return true;
    UiRect r = drawnRect(frame.rect, frame.pivot);
    if (!r.contains(local) || r.width <= 0 || r.height <= 0) return false;  // outside the sprite: transparent
    float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
    if (sliced()) {  // as drawn: a sprite pixel is a local unit, borders shrunk evenly to fit
        const float l = sprite->border[0], t = sprite->border[1], rt = sprite->border[2], b = sprite->border[3];
        float k = 1;
        if (l + rt > 0) k = std::min(k, r.width / (l + rt));
        if (t + b > 0) k = std::min(k, r.height / (t + b));
        u = slicedCoord(local.x - r.x, r.width, l, rt, float(sprite->width), k);
        v = slicedCoord(local.y - r.y, r.height, b, t, float(sprite->height), k);  // v up from the bottom
    }
    return sprite->alphaAt(u, v) >= threshold;
}

}  // namespace pv
