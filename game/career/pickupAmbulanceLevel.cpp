/*
 * Plays a pick-up cutscene while the bus is held, then puts the scene back. onTriggerEnter() hides
 * the driving view and the traffic and schedules animation() for the end of the clip. update()
 * watches for the cutscene being hidden sooner and then runs animation() itself. waiting_ is the
 * state they share, set once the call is scheduled and cleared as animation() begins.
 */
#include "game/career/pickupAmbulanceLevel.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(pickupAmbulanceLevel) {
    t.field("gm", &pickupAmbulanceLevel::gm)
        .field("EndPoint", &pickupAmbulanceLevel::EndPoint)
        .field("cutscene", &pickupAmbulanceLevel::cutscene)
        .field("cam", &pickupAmbulanceLevel::cam)
        .field("others", &pickupAmbulanceLevel::others)
        .field("StartPoint", &pickupAmbulanceLevel::StartPoint)
        .field("anim", &pickupAmbulanceLevel::anim)
        .optionalField("cars", &pickupAmbulanceLevel::cars)
        .op("animation", &pickupAmbulanceLevel::animation);
}

void pickupAmbulanceLevel::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        // A second entry during the cutscene would schedule another animation() and gather cars
        // again while the traffic is hidden.
        if (!gm->running() || waiting_) return;
        career::setKinematic(other, true);
        cutscene->setActive(true);
        cam->setActive(false);
        gm->showDriving(false);
        callLater("animation", career::clipLength(anim));
        waiting_ = true;
        cars = Array<Ref<SceneObject>>();
        for (SceneObject* car : engine().findAllWithTag("Vehicle")) cars.push_back(car);
        for (auto& car : cars) car->setActive(false);
    });
}

void pickupAmbulanceLevel::update() {
    // A cutscene that ends early (skipped) ends the pick-up with it, not the clip's length later.
    if (!waiting_ || !cutscene || cutscene->activeSelf()) return;
    // The scheduled call is dropped first, or animation() would run a second time when the clip's
    // length is up.
    cancelCalls("animation");
    animation();
}

void pickupAmbulanceLevel::animation() {
    // Cleared before the cutscene is hidden below; otherwise update() would take that for a skip
    // and run this again. Being outside the guarded block, it is cleared even if a later step
    // fails.
    waiting_ = false;
    guarded([&] {
        EndPoint->setActive(true);
        cam->setActive(true);
        cutscene->setActive(false);
        gm->showDriving(true);
        others->setActive(false);
        StartPoint->setActive(false);
        for (auto& car : cars) car->setActive(true);
    });
}

}  // namespace pv
