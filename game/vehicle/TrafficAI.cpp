#include "game/vehicle/TrafficAI.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/Tyre_Rotate.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv {

PV_COMPONENT(TrafficAI) {
    t.field("wm", &TrafficAI::wm)
        .field("car", &TrafficAI::car)
        .field("car1", &TrafficAI::car1)
        .field("car2", &TrafficAI::car2)
        .field("tyres", &TrafficAI::tyres);
}

void TrafficAI::onStart() {
    body_ = Ref<RigidBody>(gameObject().getComponentInChildren<RigidBody>());
}

bool TrafficAI::look(const Ref<SceneObject>& sensor, const std::string*& tag, float& ahead) {
    ++rays_;
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (!physics) return false;
    const Transform& t = sensor->transform();
    // The ray starts level with the car's middle rather than at the sensor, so that a car the
    // sensor is already inside (a queue round a corner) or nearly touching is seen too; the
    // car's own body is skipped. It still reaches RayLength beyond the sensor.
    Vector3 forward = t.forward();
    float back = std::max(0.0f, Vector3::dot(t.position() - transform().position(), forward));
    RaycastHit hit;
    if (!physics->raycast(t.position() - forward * back, forward, RayLength + back, hit,
                          PhysicsSystem::DefaultRaycastLayers, body_.get()))
        return false;
    ahead = hit.distance - back;
    SceneObject* hitObject = hit.gameObject();
    static const std::string untagged = "Untagged";
    tag = hitObject ? &hitObject->tag.str() : &untagged;
    return true;
}

void TrafficAI::update() {
    rays_ = 0;
    // The first sensor that hits anything decides: `other` or traffic brakes (at once when it is
    // closer than braking could stop for), the rest holds.
    auto decides = [this](const Ref<SceneObject>& sensor, const char* other) {
        const std::string* tag = nullptr;
        float ahead = 0;
        if (!look(sensor, tag, ahead)) return false;
        if (*tag == other || *tag == "Traffic")
            brake(ahead < StopDistance);
        else
            last_ = Decision::Hold;
        return true;
    };
    if (decides(car, "Player") || decides(car1, "Car") || decides(car2, "Car")) return;
    cruise();
}

void TrafficAI::brake(bool now) {
    last_ = Decision::Brake;
    WaypointFollower& follower = *wm;
    if (follower.speed > 0) follower.speed = now ? 0.0f : std::max(0.0f, follower.speed - BrakeStep * time().frames60);
    spinTyres(false);
}

void TrafficAI::cruise() {
    last_ = Decision::Cruise;
    wm->speed = CruiseSpeed;
    spinTyres(true);
}

void TrafficAI::spinTyres(bool on) {
    for (size_t i = 0; i < tyres.size(); ++i)
        if (auto* spinner = tyres[long(i)]->getComponent<Tyre_Rotate>()) spinner->setEnabled(on);
}

}  // namespace pv
