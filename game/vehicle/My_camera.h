#pragma once
// A zoom button held down: the camera's field of view widens by 0.5 degrees a frame up to 55 while
// it is held and narrows back to 40 when it is let go. The step is per 60 fps frame
// (scaled by the frame's length), so the zoom keeps its pace at any frame rate.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Camera;

class My_camera : public Component {
  public:
    Ref<Camera> cam;
    bool Condition = false;

    static constexpr float kWide = 55, kNarrow = 40, kStep = 0.5f;

    void btn_pressed();
    void btn_released();
    void update() override;
};

}  // namespace pv
