#pragma once
// The direction arrow: every frame it turns its forward axis toward `target`. In follow mode
// (`Check`, set again whenever a level's scene loads) the target is the active object tagged
// "StartPoint", so the arrow follows a level's stages by itself; with no such object it holds
// still that frame.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class ArrowDirection : public Component {
  public:
    Ref<Transform> target;
    static bool Check;

    void onLoad() override;
    void update() override;
};

}  // namespace pv
