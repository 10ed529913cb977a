#pragma once
// The tuning of a bus, with the values of a 12 t, 12 m city bus as defaults. A scene sets any of
// them by name on the BusController (they are its fields); `fields()` lists every one with that
// name, for the component registry and for tools that print a bus's tuning.
#include <span>

namespace pv {

struct BusSettings {
    // Mass and drive
    float mass = 12000.0f;              // kg, written to the RigidBody at start
    float maxSpeed = 70.0f;             // km/h forward; the drive fades out over the last 3 km/h
    float maxReverseSpeed = 15.0f;      // km/h
    float motorForce = 22000.0f;        // N at the driven wheels at low speed
    float enginePower = 200000.0f;      // W: above the speed where power / speed < motorForce
    float brakeForce = 60000.0f;        // N, all wheels together at full brake
    float handbrakeForce = 40000.0f;    // N on the handbraked wheels
    float engineBraking = 2500.0f;      // N slowing the bus when rolling with no throttle
    float rollingResistance = 0.012f;   // share of the load on each wheel
    float dragArea = 4.5f;              // m², drag coefficient times frontal area
    float reverseDelay = 0.3f;          // s of brake at a standstill before it reverses
    float centerOfMassHeight = 0.55f;   // m above the ground: low, so a full-lock turn cannot roll it

    // Steering: the wheel angle at full lock falls linearly from steerAngle at rest to
    // highSpeedSteerAngle at highSpeedSteerAngleAtSpeed (km/h) and stays there above it.
    float steerAngle = 36.0f;                   // degrees at rest
    float highSpeedSteerAngle = 12.0f;          // degrees
    float highSpeedSteerAngleAtSpeed = 50.0f;   // km/h
    float steerSpeed = 70.0f;                   // degrees per second the wheels turn toward the input

    // Suspension and tyres, per wheel
    float springRate = 245000.0f;          // N/m
    float damperRate = 27000.0f;           // N·s/m
    float maxSuspensionForce = 160000.0f;  // N per wheel: a cap sized for the mass (about 5 g per corner)
    float tyreGrip = 0.9f;                 // friction coefficient

    // Geometry of the default wheels (a bus with Wheel children measures its own wheelbase)
    float wheelBase = 7.0f;
    float track = 2.1f;
    float wheelRadius = 0.5f;

    struct Field {
        const char* name;
        float BusSettings::*value;
    };
    // Every setting under its scene name, in the order above.
    static std::span<const Field> fields();
};

}  // namespace pv
