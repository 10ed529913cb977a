#pragma once
// A directional light (the sun). The first enabled one lights the frame, shining along its
// transform's forward direction.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pv {

class Light : public Component {
  public:
    Color color = Color::white();
    float intensity = 1.0f;
    bool shadows = true;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class RenderSystem;
    int slot_ = -1;
};

}  // namespace pv
