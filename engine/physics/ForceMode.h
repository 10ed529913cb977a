#pragma once
#include "engine/core/FieldCodec.h"

namespace pv {

// How addForce/addTorque apply: Force (N, mass-scaled, over the step), Acceleration (m/s², over the
// step, mass ignored), Impulse (N·s, at once), VelocityChange (m/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
PV_ENUM_NAMES(ForceMode, {"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3})

// Drawing between physics steps: None draws the last step's pose, Interpolate blends the last two.
enum class RigidbodyInterpolation { None, Interpolate };
PV_ENUM_NAMES(RigidbodyInterpolation, {"None", 0}, {"Interpolate", 1})

}  // namespace pv
