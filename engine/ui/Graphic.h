#pragma once
// Something a canvas draws: a colour and whether it catches touches. Selectables tint their target
// graphic (the tint multiplies the colour); toggles fade their checkmark with the alpha factor.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/UiTypes.h"

namespace pv {

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The colour drawn: colour x selectable tint, alpha x fade factor.
    Color drawColor() const;
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    float alphaFactor() const { return alphaFactor_; }
    void setAlphaFactor(float a) { alphaFactor_ = a; }

    // Appends this graphic's draw items for its frame.
    virtual void appendDraw(const UiFrame& frame, std::vector<DrawUI>& out) const = 0;
    // Whether a window point that lies inside the rect hits it (images test their sprite's alpha).
    virtual bool hitsLocal(const UiFrame& frame, Vector2 local) const { return true; }

  protected:
    // A draw item covering rect r of the frame (local space), with rotation and scale applied.
    static DrawUI placeRect(const UiFrame& frame, const UiRect& r);

  private:
    Color tint_ = Color::white();
    float alphaFactor_ = 1;
};

}  // namespace pv
