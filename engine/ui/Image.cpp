#include "engine/ui/Image.h"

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

bool Image::hitsLocal(const UiFrame& frame, Vector2 local) const {
    float threshold = alphaHitTestMinimumThreshold;
    if (threshold <= 0) return true;
    if (threshold > 1) return false;
    if (!sprite) return true;
    UiRect r = drawnRect(frame.rect, frame.pivot);
    if (!r.contains(local) || r.width <= 0 || r.height <= 0) return false;  // outside the sprite: transparent
    float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
    return sprite->alphaAt(u, v) >= threshold;
}

}  // namespace pv
