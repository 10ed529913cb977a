#pragma once
// Where the separate parts of the procedural vehicles sit, for prefabs that build a bus or a car
// out of child objects ({"model": "bus", "part": "wheel"} at each of these places, so the wheels
// can spin and steer on their own). Models stand on y = 0 and face +z; x is the right side.
#include "engine/core/Math.h"

namespace pv::procedural::layout {

// Buses (every variant): 12 m long, 2.5 m wide.
inline constexpr float kBusLength = 12.0f;
inline constexpr float kBusWidth = 2.5f;
inline constexpr float kBusWheelRadius = 0.5f;
inline constexpr float kBusWheelWidth = 0.34f;
inline constexpr Vector3 kBusWheels[4] = {
    {-1.1f, 0.5f, 3.6f}, {1.1f, 0.5f, 3.6f}, {-1.1f, 0.5f, -3.4f}, {1.1f, 0.5f, -3.4f}};  // FL FR RL RR
// Doors on the right (kerb) side; each door part is centred here so it can slide or swing.
inline constexpr Vector3 kBusFrontDoor{1.26f, 1.5f, 4.8f};
inline constexpr Vector3 kBusRearDoor{1.26f, 1.5f, 0.4f};

// Cars: wheels of radius 0.33 at these places for the saloon (variant 0, 4.3 m long).
inline constexpr float kCarWheelRadius = 0.33f;
inline constexpr Vector3 kCarWheels[4] = {
    {-0.8f, 0.33f, 1.3f}, {0.8f, 0.33f, 1.3f}, {-0.8f, 0.33f, -1.3f}, {0.8f, 0.33f, -1.3f}};

}  // namespace pv::procedural::layout
