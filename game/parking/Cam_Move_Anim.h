#pragma once
// The parking level's intro flight: the camera flies from point to point, then hands over to the
// in-play panel. The skip button ends it early.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class Cam_Move_Anim : public Component {
public:
    Array<Ref<Transform>> targets;
    float speed = 10;

    static Ref<Cam_Move_Anim> instance;
    static bool is_move;

    void onLoad() override;
    void onStart() override;
    void update() override;
    void stopCam();

    int currentIndex() const { return index; }

private:
    int index = 0;
};

}  // namespace pv
