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
#include "packages/vehicle/TyreSolver.h"
#include "packages/vehicle/Wheel.h"

namespace pv {

PV_COMPONENT(BusController) {
    for (const BusSettings::Field& f : BusSettings::fields()) t.field<float>(f.name, f.value);
}

namespace {
constexpr float kKmh = 1.0f / 3.6f;
constexpr float kStandstill = 0.3f;    // m/s: slower than this counts as stopped
constexpr float kHoldSpeed = 0.6f;     // m/s: with no pedal the bus is held below this
constexpr float kAirDensity = 1.2f;
constexpr float kHandbrakeGrip = 0.6f; // share of the grip a handbraked (sliding) tyre keeps

// The bus's rigid body as the tyre solver sees it.
class BodyForTyres final : public TyreBody {
public:
    explicit BodyForTyres(RigidBody& b) : b_(b) {}
    Vector3 pointVelocity(Vector3 p) const override { return b_.pointVelocity(p); }
    float impulseDenominator(Vector3 p, Vector3 dir) const override { return b_.impulseDenominator(p, dir); }
    void applyImpulse(Vector3 j, Vector3 p) override { b_.addForceAtPosition(j, p, ForceMode::Impulse); }

private:
    RigidBody& b_;
};
}  // namespace

void BusController::setInput(const BusInput& in) {
    auto fix = [](float v, float lo, float hi) { return std::isfinite(v) ? Mathf::clamp(v, lo, hi) : 0.0f; };
    input_.throttle = fix(in.throttle, 0, 1);
    input_.brake = fix(in.brake, 0, 1);
    input_.steer = fix(in.steer, -1, 1);
    input_.handbrake = in.handbrake;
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

// --- set-up -------------------------------------------------------------------------------------

void BusController::onStart() {
    makeDefaultParts();
    RigidBody* b = gameObject().getComponent<RigidBody>();
    body_ = Ref<RigidBody>(b);
    b->mass = mass;
    b->centerOfMass = {0, centerOfMassHeight, 0};
    wheels_.clear();
    for (Wheel* w : gameObject().getComponentsInChildren<Wheel>(true)) wheels_.push_back(Ref<Wheel>(w));
    measureAxles();
    if (auto* phys = engine().system<PhysicsSystem>()) phys->flush();
}

void BusController::measureAxles() {
    // The turning centre lies on the line of the fixed axle; the steered wheels aim at it.
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (auto& w : wheels_) {
        float z = transform().inverseTransformPoint(w->transform().position()).z;
        (w->steered ? front : rear) += z;
        (w->steered ? nf : nr) += 1;
    }
    axleBase_ = nf > 0 && nr > 0 ? std::fabs(front / float(nf) - rear / float(nr)) : wheelBase;
    if (axleBase_ < 0.5f) axleBase_ = wheelBase;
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

// --- the physics step ---------------------------------------------------------------------------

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
    const float v = Vector3::dot(b->velocity(), transform().forward());

    const Pedals pedals = readPedals(v, dt);
    steerFrontWheels(dt);
    std::array<GroundedWheel, kMaxWheels> grounded;
    size_t n = pressSprings(*phys, dt, grounded);
    gripRoad(std::span(grounded).first(n), pedals, v, phys->gravity(), dt);
    addAirDrag();
    primed_ = true;
}

// 1. The pedals: whether the brake pedal now drives backwards, the brake lights, and what the
// drive and the brakes ask for.
BusController::Pedals BusController::readPedals(float v, float dt) {
    const float throttle = input_.throttle, brake = input_.brake;
    if (!reversing_) {
        bool held = brake > 0.1f && throttle < 0.05f && std::fabs(v) < kStandstill;
        standstillBrake_ = held ? standstillBrake_ + dt : 0.0f;
        if (standstillBrake_ >= reverseDelay) reversing_ = true;
    } else if (throttle > 0.05f && v > -kStandstill) {
        reversing_ = false;
        standstillBrake_ = 0;
    }
    // The pedal that slows the bus lights the brake lights.
    braking_ = reversing_ ? (throttle > 0.05f && v < -kStandstill) : brake > 0.05f;

    Pedals p;
    p.drivenWheels = drivenWheels();
    if (reversing_) {
        p.drive = -brake * driveForce(v);
        if (throttle > 0.05f && v < -kStandstill) p.brake = throttle;
    } else if (brake > 0.05f) {
        p.brake = brake;
    } else {
        p.drive = throttle * driveForce(v);
    }
    return p;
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

// 2. The front wheels turn toward the steering input at steerSpeed; Ackermann: both aim at one
// turning centre on the rear axle's line, so the inner wheel (on the side of the turn) turns more.
void BusController::steerFrontWheels(float dt) {
    float target = input_.steer * currentMaxSteerAngle();
    steerNow_ = Mathf::moveTowards(steerNow_, target, steerSpeed * dt);
    float rad = std::fabs(steerNow_) * Mathf::Deg2Rad;
    float radius = rad > 1e-4f ? axleBase_ / std::tan(rad) : 0.0f;
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w) continue;
        if (!w->steered || radius <= 0) {
            w->steerAngle = 0;
            continue;
        }
        float x = w->transform().localPosition().x;
        float lateral = steerNow_ > 0 ? radius - x : radius + x;
        float a = std::atan(axleBase_ / std::max(0.5f, lateral)) * Mathf::Rad2Deg;
        w->steerAngle = steerNow_ > 0 ? a : -a;
    }
}

// 3. Each active wheel's ray and spring; the spring pushes the body up at once, as an impulse, so
// that the tyres see its effect (only gravity acts after them). Returns the wheels on the ground.
size_t BusController::pressSprings(PhysicsSystem& physics, float dt, std::span<GroundedWheel> grounded) {
    RigidBody& b = *body_;
    const Vector3 up = transform().up();
    const SpringRates rates{springRate, damperRate, maxSuspensionForce};
    size_t n = 0;
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (!w || !w->gameObject().activeInHierarchy() || n >= grounded.size()) continue;
        WheelContact c;
        if (!probeWheel(*w, physics, b, up, rates, dt, primed_, c)) continue;
        b.addForceAtPosition(up * (c.load * dt), c.point, ForceMode::Impulse);
        grounded[n++] = {w, c};
    }
    return n;
}

// 4. The tyres: what each wheel does along the road, the solver's impulses within their grip,
// and each wheel's roll for the visuals.
void BusController::gripRoad(std::span<const GroundedWheel> grounded, const Pedals& pedals, float v, Vector3 gravity,
                             float dt) {
    std::array<Tyre, kMaxWheels> tyres;
    for (size_t i = 0; i < grounded.size(); ++i) tyres[i] = tyreFor(*grounded[i].wheel, grounded[i].contact, pedals, v, dt);
    RigidBody& b = *body_;
    BodyForTyres body(b);
    auto solved = std::span(tyres).first(grounded.size());
    solveTyres(solved, body, gravity, dt);
    for (size_t i = 0; i < grounded.size(); ++i) {
        Wheel& w = *grounded[i].wheel;
        float roll = Vector3::dot(b.pointVelocity(solved[i].point), solved[i].forward);
        w.spinAngle = std::fmod(w.spinAngle + roll / w.radius * dt * Mathf::Rad2Deg, 360.0f);
    }
}

int BusController::drivenWheels() const {
    int driven = 0;
    for (auto& ref : wheels_) {
        Wheel* w = ref.get();
        if (w && w->gameObject().activeInHierarchy() && w->driven) ++driven;
    }
    return driven;
}

Tyre BusController::tyreFor(const Wheel& w, const WheelContact& c, const Pedals& pedals, float v, float dt) const {
    const Transform& t = transform();
    Quaternion steer = Quaternion::angleAxis(w.steerAngle, t.up());
    Tyre tyre;
    tyre.point = c.point;
    tyre.forward = Vector3::projectOnPlane(steer * t.forward(), c.normal).normalized();
    tyre.side = Vector3::cross(c.normal, tyre.forward).normalized();
    const bool handbraked = input_.handbrake && w.handbraked;
    tyre.grip = tyreGrip * (handbraked ? kHandbrakeGrip : 1.0f) * c.load * dt;
    const float driven = float(pedals.drivenWheels);
    if (handbraked) {
        tyre.mode = TyreMode::Brake;
        tyre.stopCap = handbrakeForce / 2 * dt;
    } else if (pedals.brake > 0) {
        tyre.mode = TyreMode::Brake;
        // Each wheel brakes with its share of the weight.
        tyre.stopCap = pedals.brake * brakeForce * (c.load / (mass * 9.81f)) * dt;
    } else if (pedals.free() && std::fabs(v) < kHoldSpeed) {
        tyre.mode = TyreMode::Hold;  // parked: no creeping, even on a slope
        tyre.stopCap = tyre.grip;
    } else {
        tyre.mode = pedals.drive != 0 && w.driven ? TyreMode::Drive : TyreMode::Free;
        if (tyre.mode == TyreMode::Drive) tyre.driveImpulse = pedals.drive / driven * dt;
        // Rolling resistance on every wheel, engine braking on the driven ones when coasting.
        float resist = rollingResistance * c.load;
        if (w.driven && pedals.drive == 0) resist += engineBraking / driven;
        tyre.stopCap = resist * dt;
    }
    return tyre;
}

// 5. Air drag at the centre of mass.
void BusController::addAirDrag() {
    RigidBody& b = *body_;
    Vector3 vel = b.velocity();
    float sp = vel.magnitude();
    if (sp > 0.01f) b.addForce(vel * (-0.5f * kAirDensity * dragArea * sp));
}

// --- the wheel models ---------------------------------------------------------------------------

void BusController::lateUpdate() {
    // Down by the suspension's droop, turned by the steering, rolled by the speed.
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
