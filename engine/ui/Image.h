#pragma once
// A sprite or a solid rectangle. Filled images show fillAmount (always within 0..1) of the sprite
// horizontally, vertically or as a radial sweep from fillOrigin. With an alpha hit-test threshold
// above 0 a press where the sprite's alpha is below the threshold misses the image, so a round
// button does not react to its transparent corners.
#include "engine/core/Assets.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/Graphic.h"

namespace pv {

enum class ImageType { Simple, Sliced, Filled };
PV_ENUM_NAMES(ImageType, {"Simple", 0}, {"Sliced", 1}, {"Filled", 2})
enum class FillMethod { Horizontal, Vertical, Radial360 };
PV_ENUM_NAMES(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2})

class Image : public Graphic {
  public:
    TexturePtr sprite;                   // null: a solid rectangle
    // A sprite with nine-slice borders (rounded panels and buttons) keeps its corners at their size
    // as Simple or Sliced; Filled and preserveAspect images stretch the whole sprite.
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    float alphaHitTestMinimumThreshold = 0;
    bool preserveAspect = false;

    float fillAmount() const { return fill_.v; }
    void setFillAmount(float v) { fill_.v = UnitFloat::clamp(v); }

    // The part of the rect the sprite covers (all of it unless preserveAspect).
    UiRect drawnRect(const UiRect& rect, Vector2 pivot) const;

    void appendDraw(const UiFrame& frame, std::vector<DrawUI>& out) const override;
    bool hitsLocal(const UiFrame& frame, Vector2 local) const override;

    // For the type registry: the scene field "fillAmount", clamped when loaded.
    static UnitFloat Image::*fillField() { return &Image::fill_; }

  private:
    // Drawn nine-sliced: corners at their size, only the middle stretched.
    bool sliced() const { return sprite && sprite->hasBorder() && type != ImageType::Filled && !preserveAspect; }
    UnitFloat fill_{1};
};

}  // namespace pv
