#pragma once
// The fade-in overlay's own animation: each time it is shown its image starts opaque and fades
// out over `duration` seconds of game time (the level manager hides it after its fade clip).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Image;

class FadeOverlay : public Component {
  public:
    Ref<Image> image;
    float duration = 1;

    void onEnable() override;
    void update() override;

  private:
    void apply();
    float elapsed_ = 0;
};

}  // namespace pv
