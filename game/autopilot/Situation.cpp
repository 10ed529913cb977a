/*
 * Gathers what the autopilot needs to decide one frame and answers its ray questions.
 * Situation::look fills the snapshot through the local helpers: first the bus, then the prey, and
 * only later the movers, because the prey must be known to be left out of them. Plane geometry
 * goes through ground(), which stores world z as the 2D y. The Sight placed in the snapshot keeps
 * plain pointers to the bus, its body and the physics system, so it must not outlive them.
 */
#include "game/autopilot/Situation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "game/autopilot/Autopilot.h"
#include "game/career/EnemyCatch.h"
#include "game/career/distanceFail.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/Wheel.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv {

namespace {

Vector2 ground(Vector3 v) {
    return {v.x, v.z};
}

// A disabled follower counts as not driving, so a vehicle stopped through career::setFollower is
// no longer prey or rival.
WaypointFollower* driving(SceneObject& o) {
    auto* wf = o.getComponent<WaypointFollower>();
    return wf && wf->isActiveAndEnabled() ? wf : nullptr;
}

BusState busState(SceneObject& bus, BusController& ctl) {
    const Transform& t = bus.transform();
    BusState s;
    s.position = ground(t.position());
    Vector2 f = ground(t.forward());
    // A bus pointing almost straight up or down has no usable ground heading, and dividing by that
    // tiny length would give a wild one, so world +z stands in.
    s.forward = f.magnitude() > 1e-3f ? f * (1.0f / f.magnitude()) : Vector2{0, 1};
    s.speed = ctl.forwardSpeed();
    s.reversing = ctl.reversing();
    // The axles where the bus's own wheels are.
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (const Ref<Wheel>& w : ctl.wheels()) {
        if (!w) continue;
        float z = w->transform().localPosition().z;
        if (w->steered)
            front += z, ++nf;
        else
            rear += z, ++nr;
    }
    // Steered wheels averaging local z 3 and the others -2.5 give a wheelbase of 5.5 and a rear
    // axle 2.5 behind the origin. If either group is empty, the controller's own wheelbase is
    // used.
    s.wheelBase = nf && nr ? front / float(nf) - rear / float(nr) : ctl.wheelBase;
    s.rearAxle = nr ? -rear / float(nr) : s.wheelBase * 0.5f;
    s.maxSteerDegrees = ctl.currentMaxSteerAngle();
    return s;
}

// The vehicle being chased, once it is on the move: the last rammed one found, else the last
// moving runaway.
std::optional<Prey> preyOf(Engine& engine) {
    std::optional<Prey> out;
    for (EnemyCatch* e : allActive<EnemyCatch>(engine))
        if (driving(e->gameObject())) {
            out = Prey{};
            out->object = &e->gameObject();
            out->rammed = true;
            out->hasBar = bool(e->imge);
            out->strength = e->imge ? e->imge->fillAmount() : 1.0f;
        }
    if (!out)
        for (SceneObject* o : engine.findAllWithTag("StartPoint"))
            if (driving(*o)) {
                out = Prey{};
                out->object = o;
            }
    if (out) {
        const Transform& t = out->object->transform();
        auto* wf = out->object->getComponent<WaypointFollower>();
        out->speed = wf ? wf->speed : 0.0f;
        out->at = t.position();
        out->position = ground(out->at);
        out->heading = ground(t.forward());
    }
    return out;
}

std::vector<Mover> moversAround(Engine& engine, SceneObject* prey, const AutopilotTuning::Body& body) {
    std::vector<Mover> out;
    auto add = [&](SceneObject& shape, SceneObject& mover, float radius) {
        WaypointFollower* wf = driving(mover);
        float speed = wf ? wf->speed : 0.0f;
        Vector2 f = ground(mover.transform().forward());
        float m = f.magnitude();
        // Rescaling by the ground length keeps a slope from shortening the velocity: a ground
        // forward of (0, 0.5) at speed 10 is multiplied by 20 and gives (0, 10). A mover that is
        // not driving stays in the list with zero velocity.
        out.push_back({ground(shape.transform().position()), m > 0 ? f * (speed / m) : Vector2{}, radius});
    };
    for (SceneObject* v : engine.findAllWithTag("Vehicle")) add(*v, *v, body.vehicleRadius);
    for (SceneObject* e : engine.findAllWithTag("Enemy")) {
        // Without this the parts of the prey tagged "Enemy" would be listed as things to avoid,
        // against the aim of reaching it.
        if (e == prey || (prey && e->transform().isChildOf(&prey->transform()))) continue;
        // A vehicle's collider may sit below the object that drives it.
        SceneObject* owner = e;
        // The nearest holder of a follower, the object itself included, gives the velocity, even
        // when that follower is disabled and the speed is therefore zero. The position stays that
        // of the tagged object.
        for (Transform* t = &e->transform(); t; t = t->parent())
            if (t->owner()->getComponent<WaypointFollower>()) {
                owner = t->owner();
                break;
            }
        add(*e, *owner, body.vehicleRadius);
    }
    for (SceneObject* man : engine.findAllWithTag("Man")) {
        Transform* parent = man->transform().parent();
        add(*man, parent ? *parent->owner() : *man, body.personRadius);
    }
    return out;
}

}  // namespace

bool Situation::parking() const {
    return mode == Autopilot::Parking;
}

Situation Situation::look(Engine& engine, SceneObject& bus, BusController& ctl, int mode,
                          const AutopilotTuning& tuning) {
    Situation s;
    s.now = engine.time().time;
    s.dt = engine.time().deltaTime;
    s.mode = mode;
    s.busObject = &bus;
    s.bus = busState(bus, ctl);
    s.limits = {ctl.steerAngle, ctl.highSpeedSteerAngle, ctl.highSpeedSteerAngleAtSpeed, ctl.maxSpeed};
    auto* body = bus.getComponent<RigidBody>();
    s.canDrive = !(body && body->isKinematic());
    s.prey = preyOf(engine);
    for (distanceFail* d : allActive<distanceFail>(engine)) {
        // Set before object2 is checked, so a rule without its vehicle still keeps racing() false.
        s.escorting = true;
        if (d->object2) s.escorted.push_back(ground(d->object2->transform().position()));
    }
    for (SceneObject* e : engine.findAllWithTag("Enemy"))
        if (WaypointFollower* wf = driving(*e); wf && wf->speed > 0) s.rivalsOnTheMove = true;
    s.movers = moversAround(engine, s.prey ? s.prey->object : nullptr, tuning.body);
    s.sight = Sight(engine.system<PhysicsSystem>(), &bus, tuning.body);
    return s;
}

Sight::Sight(PhysicsSystem* physics, SceneObject* bus, const AutopilotTuning::Body& body)
    : physics_(physics), bus_(bus), body_(bus ? bus->getComponent<RigidBody>() : nullptr), tuning_(body) {}

bool Sight::clearWay(Vector3 point, SceneObject* target) const {
    if (!physics_ || !bus_) return false;
    const Transform& t = bus_->transform();
    Vector3 from = t.position() + t.forward() * tuning_.front + Vector3::up() * tuning_.rayHeight;
    Vector3 to = point + Vector3::up() * tuning_.rayHeight;
    Vector3 d = to - from;
    // The rays run level, so the length is the horizontal distance and the height of the point
    // plays no part.
    d.y = 0;
    float len = d.magnitude();
    // Closer than 1 the way counts as clear without a ray, which also keeps the division below
    // away from zero.
    if (len < 1.0f) return true;
    d = d * (1.0f / len);
    Vector3 side = Vector3::cross(Vector3::up(), d).normalized();
    for (float off : {0.0f, -tuning_.bandHalfWidth, tuning_.bandHalfWidth}) {
        RaycastHit hit;
        if (!physics_->raycast(from + side * off, d, len, hit, PhysicsSystem::DefaultRaycastLayers, body_))
            continue;
        SceneObject* o = hit.gameObject();
        // One hit is judged per ray. If it is the target, a part of it or something let pass, the
        // loop moves on to the next ray; a single other hit blocks the whole way.
        if (!o || (target && (o == target || o->transform().isChildOf(&target->transform())))) continue;
        const std::string& tag = o->tag;
        if (tag == "Traffic" || tag == "Vehicle" || tag == "Man" || tag == "Ground") continue;
        return false;
    }
    return true;
}

float Sight::obstacleAhead(Vector2 dir, bool chasing) const {
    if (!physics_ || !bus_) return RouteDriver::noObstacle;
    const Transform& t = bus_->transform();
    Vector3 fwd = t.forward();
    Vector3 d{dir.x, 0, dir.y};
    // For a direction pointing behind the bus the rays start at the rear, taken to be as far from
    // the origin as the front.
    bool backwards = Vector3::dot(fwd, d) < 0;
    Vector3 right = Vector3::cross(Vector3::up(), d).normalized();
    Vector3 base =
        t.position() + fwd * (backwards ? -tuning_.front : tuning_.front) + Vector3::up() * tuning_.rayHeight;
    float nearest = RouteDriver::noObstacle;
    for (float side : {0.0f, -tuning_.laneHalfWidth, tuning_.laneHalfWidth}) {
        RaycastHit hit;
        if (!physics_->raycast(base + right * side, d, tuning_.lookAhead, hit,
                               PhysicsSystem::DefaultRaycastLayers, body_))
            continue;
        SceneObject* o = hit.gameObject();
        if (!o) continue;
        const std::string& tag = o->tag;
        // Hits with other tags, such as walls, do not count here. Counted hits at 12 and 7 give 7.
        bool moving = tag == "Traffic" || tag == "Vehicle" || tag == "Car" || tag == "Man" ||
                      (tag == "Enemy" && !chasing);
        if (moving) nearest = std::min(nearest, hit.distance);
    }
    return nearest;
}

}  // namespace pv
