#pragma once
// A city bus: rear-wheel drive, four braked wheels, front-axle steering that narrows with speed, a
// low centre of mass. A driver hands it a BusInput through setInput each frame; holding the brake
// at a standstill reverses.
//
// How it is put together:
//   BusSettings   its tuning with the defaults of a 12 t, 12 m bus (the fields a scene sets)
//   Wheel         one wheel's set-up and its state after the last step (a child object each)
//   WheelProbe    ray and spring for one wheel
//   TyreSolver    the tyres' impulses on the body, within their grip; knows no scene
//   BusController the component: physicsUpdate reads the pedals, steers the front wheels, presses
//                 the springs, grips the road through the tyres and adds air drag, in that order.
//
// The object's origin is on the ground between the axles, +z forward. It needs a RigidBody and a
// collider; at start it adds what is missing (a body and a 2.5 x 2.6 x 12 m box above the ground
// clearance) and four default Wheel children when it has none of its own.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "packages/vehicle/BusInput.h"
#include "packages/vehicle/BusSettings.h"
#include "packages/vehicle/WheelProbe.h"

namespace pv {

class PhysicsSystem;
class RigidBody;
class Wheel;
struct Tyre;

class BusController : public Component, public BusSettings {
public:
    // Values outside their ranges are clamped, ones that are not numbers count as 0.
    void setInput(const BusInput& input);
    const BusInput& busInput() const { return input_; }

    // True while a pedal slows the bus (brake lights); false while the brake pedal drives it backwards.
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
    // What the pedals ask of the wheels this step.
    struct Pedals {
        float drive = 0;  // N along forward for the driven wheels together
        float brake = 0;  // 0..1 of the brakes
        int drivenWheels = 0;  // active wheels that share the drive
        bool free() const { return drive == 0 && brake == 0; }
    };
    struct GroundedWheel {
        Wheel* wheel = nullptr;
        WheelContact contact;
    };
    static constexpr int kMaxWheels = 8;  // wheels past the eighth are not simulated

    void makeDefaultParts();
    void measureAxles();
    // The five steps of physicsUpdate.
    Pedals readPedals(float v, float dt);
    void steerFrontWheels(float dt);
    size_t pressSprings(PhysicsSystem& physics, float dt, std::span<GroundedWheel> grounded);
    void gripRoad(std::span<const GroundedWheel> grounded, const Pedals& pedals, float v, Vector3 gravity, float dt);
    void addAirDrag();

    Tyre tyreFor(const Wheel& w, const WheelContact& c, const Pedals& pedals, float v, float dt) const;
    float driveForce(float v) const;
    int drivenWheels() const;

    BusInput input_;
    bool braking_ = false, reversing_ = false;
    float standstillBrake_ = 0;         // s the brake has been held at a standstill
    float steerNow_ = 0;                // degrees at the front axle's centre
    float axleBase_ = 0;                // m from the rear axle to the steered one, measured at start
    bool primed_ = false;               // the wheels have measured their springs once
    Ref<RigidBody> body_;
    std::vector<Ref<Wheel>> wheels_;
};

}  // namespace pv
