#pragma once
// The tyres of one vehicle for one physics step, as impulses on its body. Each tyre touching the
// ground says how hard it may push (its grip this step) and what its wheel does along the road:
// rolls free, drives, brakes, or holds the vehicle still. The solver then runs a few passes over
// all tyres so that they share the work: each tyre's side cancels its sideways slip (with what
// gravity adds this step), brakes stop the wheel without pushing it back, the drive pushes, and a
// tyre never passes more than its grip in all directions together (the friction circle).
//
// It knows the body only through TyreBody, so it runs on a rigid body of the physics world or on
// a plain one in a test.
#include <span>

#include "engine/core/Math.h"

namespace pv {

// The three things the solver asks of the body its tyres push.
class TyreBody {
public:
    virtual ~TyreBody() = default;
    // Velocity of the body's material at a world point.
    virtual Vector3 pointVelocity(Vector3 point) const = 0;
    // Velocity change along `direction` at `point` that a unit impulse there gives, inverted:
    // the impulse that cancels a velocity v along it is v / impulseDenominator.
    virtual float impulseDenominator(Vector3 point, Vector3 direction) const = 0;
    // An impulse at a world point, acting at once.
    virtual void applyImpulse(Vector3 impulse, Vector3 point) = 0;
};

// What the wheel does along the road this step.
enum class TyreMode {
    Free,   // rolls: only `stopCap` (rolling resistance, engine braking) slows it
    Drive,  // pushes with `driveImpulse`, slowed by `stopCap` as when free
    Brake,  // stops its wheel with up to `stopCap`, never pushing it backwards
    Hold,   // parked: up to `stopCap` against rolling either way, gravity included
};

struct Tyre {
    Vector3 point;          // contact with the ground
    Vector3 forward, side;  // the tyre's rolling and sideways axes on the ground
    TyreMode mode = TyreMode::Free;
    float grip = 0;          // the largest impulse the tyre passes this step, N·s
    float driveImpulse = 0;  // along forward, this step
    float stopCap = 0;       // the largest impulse toward rest along forward, this step
    // Impulses given so far along forward and side (the solver's result).
    float forwardImpulse = 0, sideImpulse = 0;
};

inline constexpr int kTyrePasses = 4;

// Pushes `body` through every tyre in `tyres`, `passes` times over, and leaves each tyre's total
// impulses in it. `gravity` and `dt` are the step's.
void solveTyres(std::span<Tyre> tyres, TyreBody& body, Vector3 gravity, float dt, int passes = kTyrePasses);

}  // namespace pv
