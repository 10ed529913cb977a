#pragma once
// A city bus of about 12 t and 12 m: rear-wheel drive, four braked wheels, front-axle steering that
// narrows with speed, a low centre of mass. Inputs come from the driving controls through setInput;
// holding the brake at a standstill reverses. Needs a RigidBody and a collider on its object; its
// Wheel children are found at start (four default ones are made when it has none).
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
    float maxSpeed = 70.0f;             // km/h forward
    float maxReverseSpeed = 15.0f;      // km/h
    float motorForce = 26000.0f;        // N at the driven wheels at low speed
    float brakeForce = 75000.0f;        // N, all wheels together at full brake
    float handbrakeForce = 60000.0f;    // N on the handbraked wheels
    float rollingResistance = 0.012f;   // share of the weight
    float centerOfMassHeight = 0.55f;   // m above the wheel contact plane, for the body's centre of mass

    // Steering: the wheel angle at full lock falls linearly from steerAngle at rest to
    // highSpeedSteerAngle at highSpeedSteerAngleAtSpeed (km/h) and stays there above it.
    float steerAngle = 42.0f;                   // degrees at low speed
    float highSpeedSteerAngle = 10.0f;          // degrees
    float highSpeedSteerAngleAtSpeed = 50.0f;   // km/h
    float steerSpeed = 60.0f;                   // degrees per second the wheels turn toward the input

    // Suspension and tyres, per wheel
    float springRate = 240000.0f;       // N/m
    float damperRate = 26000.0f;        // N·s/m
    float maxSuspensionForce = 150000.0f;  // N per wheel, a cap sized for the mass
    float tyreGrip = 1.0f;              // friction coefficient

    // Inputs: throttle 0..1, brake 0..1, steer -1..1 (+ right), handbrake.
    void setInput(float throttle, float brake, float steer, bool handbrake);
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steer_; }
    bool handbrakeInput() const { return handbrake_; }

    // True while the brake slows the bus (brake lights); false while the brake pedal reverses it.
    bool braking() const { return braking_; }
    bool reversing() const { return reversing_; }
    // Signed speed along the bus's forward axis, m/s and km/h.
    float forwardSpeed() const;
    float speedKmh() const { return forwardSpeed() * 3.6f; }
    // The wheel angle that full lock gives at the current speed, degrees.
    float currentMaxSteerAngle() const;
    const std::vector<Ref<Wheel>>& wheels() const { return wheels_; }
    RigidBody* body() const { return body_.get(); }

    void onStart() override;
    void physicsUpdate() override;
    void lateUpdate() override;

private:
    void makeDefaultWheels();
    float throttle_ = 0, brake_ = 0, steer_ = 0;
    bool handbrake_ = false;
    bool braking_ = false, reversing_ = false;
    float steerNow_ = 0;                // degrees of the steered wheels
    Ref<RigidBody> body_;
    std::vector<Ref<Wheel>> wheels_;
};

}  // namespace pv
