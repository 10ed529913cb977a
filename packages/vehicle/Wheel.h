#pragma once
// One wheel of a vehicle: placed on a child object of the body at the top of its suspension travel.
// Its suspension is a ray cast straight down the body's up axis (WheelProbe); a spring-damper pushes
// the body up and the tyre's grip pushes it along the ground (TyreSolver). `visual`, when set, is
// turned by the steering and spun by the rolling speed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class Wheel : public Component {
public:
    float radius = 0.5f;
    float suspensionTravel = 0.3f;   // m of compression from full droop to the bump stop
    bool steered = false;            // front axle
    bool driven = false;             // rear axle
    bool handbraked = false;         // the handbrake locks these
    Ref<Transform> visual;           // optional: the wheel model, turned and spun each frame

    // State of the last physics step (read by the controller for the wheel model, and by tests).
    bool grounded = false;
    float compression = 0;           // 0 at full droop .. suspensionTravel
    float load = 0;                  // N pressing the tyre on the ground
    float steerAngle = 0;            // degrees, + to the right
    float spinAngle = 0;             // degrees, the visual's roll
};

}  // namespace pv
