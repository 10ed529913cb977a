#pragma once
// Scene-wide lighting: ambient colour and distance fog. One per scene; without one the frame keeps
// the defaults of RenderFrame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pv {

class RenderSettings : public Component {
  public:
    Color ambientLight{0.45f, 0.45f, 0.5f, 1};
    bool fog = true;
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
    float fogStart = 120;
    float fogEnd = 450;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class RenderSystem;
    int slot_ = -1;
};

}  // namespace pv
