#pragma once
// A city bus of about 12 t and 12 m: rear-wheel drive, four braked wheels, front-axle steering that
// narrows with speed, a low centre of mass. Inputs come from the driving controls through setInput;
// holding the brake at a standstill reverses.
//
// The object's origin is on the ground between the axles, +z forward. It needs a RigidBody and a
// collider; at start it adds what is missing (a body and a 2.5 x 2.6 x 12 m box above the ground
// clearance) and four default Wheel children when it has none of its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class RigidBody;
class Wheel;

class BusController : public Component {
public:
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

    // Inputs: throttle 0..1, brake 0..1, steer -1..1 (+ right), handbrake.
    void setInput(float throttle, float brake, float steer, bool handbrake);
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steer_; }
    bool handbrakeInput() const { return handbrake_; }

    // True while a pedal slows the bus (brake lights); false while the brake pedal drives it backwards.
    bool braking() const { return braking_; }
    bool reversing() const { return reversing_; }
    // Signed speed along the bus's forward axis, m/s and km/h.
    float forwardSpeed() const;
    float speedKmh() const { return forwardSpeed() * 3.6f; }
    // The wheel angle that full lock gives at the current speed, degrees.
    float currentMaxSteerAngle() const;
    float steerAngleNow() const { return steerNow_; }
    // Rear axle to steered axle as measured from the wheels at start (the field before that).
    float axleBase() const { return axleBase_ > 0 ? axleBase_ : wheelBase; }
    const std::vector<Ref<Wheel>>& wheels() const { return wheels_; }
    RigidBody* body() const { return body_.get(); }

    void onStart() override;
    void physicsUpdate() override;
    void lateUpdate() override;

private:
    void makeDefaultParts();
    void updateModes(float v, float dt);
    float driveForce(float v) const;
    void setWheelAngles(float v, float dt);
    float throttle_ = 0, brake_ = 0, steer_ = 0;
    bool handbrake_ = false;
    bool braking_ = false, reversing_ = false;
    float standstillBrake_ = 0;         // s the brake has been held at a standstill
    float steerNow_ = 0;                // degrees at the front axle's centre
    float axleBase_ = 0;                // m from the rear axle to the steered one, measured at start
    bool primed_ = false;               // the wheels have measured their springs once
    Ref<RigidBody> body_;
    std::vector<Ref<Wheel>> wheels_;
};

}  // namespace pv
