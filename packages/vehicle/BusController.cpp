#include "packages/vehicle/BusController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "packages/vehicle/Wheel.h"

namespace pv {

PV_COMPONENT(BusController) {
    t.field("mass", &BusController::mass)
        .field("maxSpeed", &BusController::maxSpeed)
        .field("maxReverseSpeed", &BusController::maxReverseSpeed)
        .field("motorForce", &BusController::motorForce)
        .field("enginePower", &BusController::enginePower)
        .field("brakeForce", &BusController::brakeForce)
        .field("handbrakeForce", &BusController::handbrakeForce)
        .field("engineBraking", &BusController::engineBraking)
        .field("rollingResistance", &BusController::rollingResistance)
        .field("dragArea", &BusController::dragArea)
        .field("reverseDelay", &BusController::reverseDelay)
        .field("centerOfMassHeight", &BusController::centerOfMassHeight)
        .field("steerAngle", &BusController::steerAngle)
        .field("highSpeedSteerAngle", &BusController::highSpeedSteerAngle)
        .field("highSpeedSteerAngleAtSpeed", &BusController::highSpeedSteerAngleAtSpeed)
        .field("steerSpeed", &BusController::steerSpeed)
        .field("springRate", &BusController::springRate)
        .field("damperRate", &BusController::damperRate)
        .field("maxSuspensionForce", &BusController::maxSuspensionForce)
        .field("tyreGrip", &BusController::tyreGrip)
        .field("wheelBase", &BusController::wheelBase)
        .field("track", &BusController::track)
        .field("wheelRadius", &BusController::wheelRadius);
}

namespace {
constexpr float kKmh = 1.0f / 3.6f;
constexpr float kStandstill = 0.3f;    // m/s: slower than this counts as stopped
constexpr float kHoldSpeed = 0.6f;     // m/s: with no pedal the bus is held below this
constexpr int kMaxWheels = 8;
constexpr int kFrictionIterations = 4;
constexpr float kAirDensity = 1.2f;

enum class Longitudinal { Free, Drive, Brake, Hold };

// What one wheel does during one step.
struct WheelStep {
    Wheel* wheel = nullptr;
    Vector3 point, forward, side;
    float maxImpulse = 0;    // grip: the largest impulse the tyre passes this step
    float driveImpulse = 0;  // along forward, this step
    float stopCap = 0;       // the largest impulse the brakes (or rolling resistance) give toward rest
    Longitudinal mode = Longitudinal::Free;
    float jl = 0, js = 0;    // impulses given so far, along forward and side
};
}  // namespace

void BusController::setInput(float throttle, float brake, float steer, bool handbrake) {
    auto fix = [](float v, float lo, float hi) { return std::isfinite(v) ? Mathf::clamp(v, lo, hi) : 0.0f; };
    throttle_ = fix(throttle, 0, 1);
    brake_ = fix(brake, 0, 1);
    steer_ = fix(steer, -1, 1);
    handbrake_ = handbrake;
}

float BusController::forwardSpeed() const {
    RigidBody* b = body_.get();
    if (!b) return 0;
    return Vector3::dot(b->velocity(), transform().forward());
}

float BusController::currentMaxSteerAngle() const {
    // The tuning panel steps both values without bounds: an angle below 0 would steer the wrong
    // way and one past 60 degrees folds the wheels, so the effect stays within 0..60.
    float kmh = std::fabs(speedKmh());
    float t = highSpeedSteerAngleAtSpeed <= 0 ? 1.0f : Mathf::clamp01(kmh / highSpeedSteerAngleAtSpeed);
    return Mathf::clamp(Mathf::lerp(steerAngle, highSpeedSteerAngle, t), 0.0f, 60.0f);
}

void BusController::onStart() {
    makeDefaultParts();
    RigidBody* b = gameObject().getComponent<RigidBody>();
    body_ = Ref<RigidBody>(b);
    b->mass = mass;
    b->centerOfMass = {0, centerOfMassHeight, 0};
    wheels_.clear();
    // The turning centre lies on the line of the fixed axle; the steered wheels aim at it.
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (Wheel* w : gameObject().getComponentsInChildren<Wheel>(true)) {
        wheels_.push_back(Ref<Wheel>(w));
        float z = transform().inverseTransformPoint(w->transform().position()).z;
        (w->steered ? front : rear) += z;
        (w->steered ? nf : nr) += 1;
    }
    axleBase_ = nf > 0 && nr > 0 ? std::fabs(front / float(nf) - rear / float(nr)) : wheelBase;
    if (axleBase_ < 0.5f) axleBase_ = wheelBase;
    if (auto* phys = engine().system<PhysicsSystem>()) phys->flush();
}

void BusController::makeDefaultParts() {
    SceneObject& self = gameObject();
    if (!self.getComponent<RigidBody>()) self.addComponent<RigidBody>();
    if (self.getComponentsInChildren<Collider>(true).empty()) {
        auto* box = self.addComponent<BoxCollider>();
        // Body above 0.35 m of ground clearance: kerbs pass under it, the wheels climb them.
        box->size = {2.5f, 2.6f, 12.0f};
        box->center = {0, 0.35f + 1.3f, 0};
    }
    if (!self.getComponentsInChildren<Wheel>(true).empty()) return;
    // Each wheel hangs from the top of its travel; at rest the spring sags about 0.12 m.
    const float travel = 0.3f;
    const float mountY = wheelRadius + travel - 0.12f;
    struct Def {
        const char* name;
        float x, z;
        bool front;
    };
    const Def defs[] = {{"WheelFL", -track / 2, wheelBase / 2, true},
                        {"WheelFR", track / 2, wheelBase / 2, true},
                        {"WheelRL", -track / 2, -wheelBase / 2, false},
                        {"WheelRR", track / 2, -wheelBase / 2, false}};
    for (const Def& d : defs) {
        SceneObject* o = engine().createObject(d.name, &self);
        o->transform().setLocalPosition({d.x, mountY, d.z});
        auto* w = o->addComponent<Wheel>();
        w->radius = wheelRadius;
        w->suspensionTravel = travel;
        w->steered = d.front;
        w->driven = !d.front;
        w->handbraked = !d.front;
    }
}

float BusController::driveForce(float v) const {
    // Constant force at low speed, constant power above; a governor fades it out at the top speed.
    float top = (reversing_ ? maxReverseSpeed : maxSpeed) * kKmh;
    float speed = std::fabs(v);
    float f = std::min(motorForce, enginePower / std::max(speed, 0.1f));
    if (reversing_) f *= 0.6f;
    float fade = 3.0f * kKmh;
    f *= Mathf::clamp01((top - speed) / fade);
    return f;
}

void BusController::updateModes(float v, float dt) {
    if (!reversing_) {
        bool held = brake_ > 0.1f && throttle_ < 0.05f && std::fabs(v) < kStandstill;
        standstillBrake_ = held ? standstillBrake_ + dt : 0.0f;
        if (standstillBrake_ >= reverseDelay) reversing_ = true;
    } else if (throttle_ > 0.05f && v > -kStandstill) {
        reversing_ = false;
        standstillBrake_ = 0;
    }
    // The pedal that slows the bus lights the brake lights.
    braking_ = reversing_ ? (throttle_ > 0.05f && v < -kStandstill) : brake_ > 0.05f;
}

void BusController::setWheelAngles(float v, float dt) {
    float target = steer_ * currentMaxSteerAngle();
    steerNow_ = Mathf::moveTowards(steerNow_, target, steerSpeed * dt);
    // Ackermann: both front wheels aim at one turning centre on the rear axle's line.
    float rad = std::fabs(steerNow_) * Mathf::Deg2Rad;
    float radius = rad > 1e-4f ? axleBase_ / std::tan(rad) : 0.0f;
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w) continue;
        if (!w->steered) {
            w->steerAngle = 0;
            continue;
        }
        if (radius <= 0) {
            w->steerAngle = 0;
            continue;
        }
        float x = w->transform().localPosition().x;
        // The inner wheel (on the side of the turn) turns more.
        float lateral = steerNow_ > 0 ? radius - x : radius + x;
        float a = std::atan(axleBase_ / std::max(0.5f, lateral)) * Mathf::Rad2Deg;
        w->steerAngle = steerNow_ > 0 ? a : -a;
    }
    (void)v;
}

void BusController::physicsUpdate() {
    RigidBody* b = body_.get();
    PhysicsSystem* phys = engine().system<PhysicsSystem>();
    if (!b || !phys) return;
    if (b->isKinematic()) {
        braking_ = false;
        return;
    }
    phys->flush();
    if (!b->simulated()) return;
    const float dt = time().fixedDeltaTime;
    const Transform& t = transform();
    const Vector3 up = t.up();
    const Vector3 fwd = t.forward();
    const Vector3 gravity = phys->gravity();
    const float v = Vector3::dot(b->velocity(), fwd);

    updateModes(v, dt);
    setWheelAngles(v, dt);

    // Drive and brake demands for the whole bus.
    float drive = 0;  // N along forward
    float brakeDemand = 0;
    if (reversing_) {
        drive = -brake_ * driveForce(v);
        if (throttle_ > 0.05f && v < -kStandstill) brakeDemand = throttle_;
    } else {
        if (brake_ > 0.05f) brakeDemand = brake_;
        else drive = throttle_ * driveForce(v);
    }
    bool pedalFree = drive == 0 && brakeDemand == 0;

    std::array<WheelStep, kMaxWheels> steps;
    int n = 0, driven = 0, grounded = 0;
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w || !w->gameObject().activeInHierarchy() || n >= kMaxWheels) continue;
        if (w->driven) ++driven;
    }
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w || !w->gameObject().activeInHierarchy() || n >= kMaxWheels) continue;
        // Suspension: a ray from the top of the travel down to the bottom of the tyre.
        Vector3 mount = w->transform().position();
        float reach = w->suspensionTravel + w->radius;
        RaycastHit hit;
        float previous = w->compression;
        w->grounded = phys->raycast(mount, -up, reach, hit, PhysicsSystem::DefaultRaycastLayers, b);
        if (!w->grounded) {
            w->compression = 0;
            w->load = 0;
            continue;
        }
        w->compression = Mathf::clamp(reach - hit.distance, 0.0f, w->suspensionTravel);
        float speed = primed_ ? (w->compression - previous) / dt : 0.0f;
        float force = springRate * w->compression + damperRate * speed;
        force = Mathf::clamp(force, 0.0f, maxSuspensionForce);
        w->load = force;
        w->contactPoint = hit.point;
        w->contactNormal = hit.normal;
        // As an impulse now, so the tyres below see its effect; only gravity acts after them.
        b->addForceAtPosition(up * (force * dt), hit.point, ForceMode::Impulse);

        // The tyre's own axes on the ground.
        Quaternion steer = Quaternion::angleAxis(w->steerAngle, up);
        Vector3 wf = Vector3::projectOnPlane(steer * fwd, hit.normal).normalized();
        Vector3 ws = Vector3::cross(hit.normal, wf).normalized();
        WheelStep& s = steps[size_t(n++)];
        s = WheelStep{};
        s.wheel = w;
        s.point = hit.point;
        s.forward = wf;
        s.side = ws;
        float grip = tyreGrip * (handbrake_ && w->handbraked ? 0.6f : 1.0f);
        s.maxImpulse = grip * force * dt;
        if (handbrake_ && w->handbraked) {
            s.mode = Longitudinal::Brake;
            s.stopCap = handbrakeForce / 2 * dt;
        } else if (brakeDemand > 0) {
            s.mode = Longitudinal::Brake;
            s.stopCap = brakeDemand * brakeForce * (force / (mass * 9.81f)) * dt;
        } else if (pedalFree && std::fabs(v) < kHoldSpeed) {
            s.mode = Longitudinal::Hold;  // parked: no creeping, even on a slope
            s.stopCap = s.maxImpulse;
        } else if (drive != 0 && w->driven && driven > 0) {
            s.mode = Longitudinal::Drive;
            s.driveImpulse = drive / float(driven) * dt;
        } else {
            s.mode = Longitudinal::Free;
        }
        if (s.mode == Longitudinal::Free || s.mode == Longitudinal::Drive) {
            // Rolling resistance on every wheel, engine braking on the driven ones when coasting.
            float resist = rollingResistance * force;
            if (s.mode == Longitudinal::Free && w->driven && driven > 0 && drive == 0) resist += engineBraking / float(driven);
            s.stopCap = resist * dt;
        }
        ++grounded;
    }

    // Tyre forces as impulses, a few passes so the wheels share the work: the side of each tyre
    // cancels its sideways slip (with what gravity adds this step), the brakes stop the wheel
    // without pushing it back, the drive pushes; everything within the tyre's grip.
    for (int iter = 0; iter < kFrictionIterations; ++iter) {
        for (int i = 0; i < n; ++i) {
            WheelStep& s = steps[size_t(i)];
            Vector3 pv = b->pointVelocity(s.point);
            float vs = Vector3::dot(pv, s.side) + Vector3::dot(gravity, s.side) * dt;
            float vl = Vector3::dot(pv, s.forward);
            float ds = b->impulseDenominator(s.point, s.side);
            float dl = b->impulseDenominator(s.point, s.forward);
            if (ds <= 0 || dl <= 0) continue;
            float js = s.js - vs / ds;
            float jl = s.jl;
            switch (s.mode) {
                case Longitudinal::Drive:
                    if (iter == 0) jl += s.driveImpulse;
                    // Resistances toward rest, never past it.
                    jl += Mathf::clamp(-vl / dl, -s.stopCap, s.stopCap) / float(kFrictionIterations);
                    break;
                case Longitudinal::Hold: {
                    float vh = vl + Vector3::dot(gravity, s.forward) * dt;
                    jl = Mathf::clamp(s.jl - vh / dl, -s.stopCap, s.stopCap);
                    break;
                }
                case Longitudinal::Brake:
                case Longitudinal::Free:
                    jl = Mathf::clamp(s.jl - vl / dl, -s.stopCap, s.stopCap);
                    break;
            }
            // Friction circle: the tyre passes no more than its grip in all directions together.
            float mag = std::sqrt(jl * jl + js * js);
            if (mag > s.maxImpulse && mag > 0) {
                float k = s.maxImpulse / mag;
                jl *= k;
                js *= k;
            }
            Vector3 delta = s.forward * (jl - s.jl) + s.side * (js - s.js);
            s.jl = jl;
            s.js = js;
            if (delta.sqrMagnitude() > 0) b->addForceAtPosition(delta, s.point, ForceMode::Impulse);
        }
    }

    // Air drag at the centre of mass.
    Vector3 vel = b->velocity();
    float sp = vel.magnitude();
    if (sp > 0.01f) b->addForce(vel * (-0.5f * kAirDensity * dragArea * sp));

    // Wheel spin for the visuals: the rolling speed of each tyre.
    for (int i = 0; i < n; ++i) {
        WheelStep& s = steps[size_t(i)];
        float roll = Vector3::dot(b->pointVelocity(s.point), s.forward);
        s.wheel->spinAngle = std::fmod(s.wheel->spinAngle + roll / s.wheel->radius * dt * Mathf::Rad2Deg, 360.0f);
    }
    (void)grounded;
    primed_ = true;
}

void BusController::lateUpdate() {
    // Visual wheels: down by the suspension's droop, turned by the steering, rolled by the speed.
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w) continue;
        Transform* vis = w->visual.get();
        if (!vis) continue;
        float droop = w->suspensionTravel - (w->grounded ? w->compression : 0.0f);
        Quaternion rot = Quaternion::angleAxis(w->steerAngle, Vector3::up()) * Quaternion::angleAxis(w->spinAngle, Vector3::right());
        if (vis->parent() == &w->transform()) {
            vis->setLocalPosition({0, -droop, 0});
            vis->setLocalRotation(rot);
        } else {
            vis->setPosition(w->transform().position() - transform().up() * droop);
            vis->setRotation(transform().rotation() * rot);
        }
    }
}

}  // namespace pv
