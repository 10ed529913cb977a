#include "game/vehicle/My_camera.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace pv {

PV_COMPONENT(My_camera) {
    t.field("cam", &My_camera::cam)
        .field("Condition", &My_camera::Condition)
        .op("btn_pressed", &My_camera::btn_pressed)
        .op("btn_released", &My_camera::btn_released);
}

void My_camera::btn_pressed() {
    Condition = true;
}
void My_camera::btn_released() {
    Condition = false;
}

void My_camera::update() {
    // The bound is tested before the step, so the view may end half a step past it.
    if (Condition && cam->fieldOfView < kWide)
        cam->fieldOfView += kStep * time().frames60;
    else if (!Condition && cam->fieldOfView > kNarrow)
        cam->fieldOfView -= kStep * time().frames60;
}

}  // namespace pv
