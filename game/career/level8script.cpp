/*
 * Holds the bus at a stop until a passenger has boarded. onTriggerEnter() freezes the bus, hides
 * the traffic and switches the walkers on; update() polls man for a person who has gone, and
 * animation() undoes the stop. The link is indirect: fallow destroys its object at the door, which
 * empties the reference polled here. b is the latch that lets the release happen once.
 */
#include "game/career/level8script.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animation.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"
#include "game/career/fallow.h"

namespace pv {

PV_COMPONENT(level8script) {
    t.field("EndPoint", &level8script::EndPoint)
        .field("StartPoint", &level8script::StartPoint)
        .field("man", &level8script::man)
        .optionalField("cars", &level8script::cars)
        .field("b", &level8script::b)
        .field("mobiledrag", &level8script::mobiledrag)
        .op("animation", &level8script::animation);
}

void level8script::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        mobiledrag->setActive(false);
        career::setKinematic(other, true);
        GameManager& gm = career::manager();
        if (!gm.running()) return;
        gm.showDriving(false);
        cars = Array<Ref<SceneObject>>();
        // Gathered before the cars are hidden and kept in the field, so animation() can bring back
        // the same ones.
        for (SceneObject* car : engine().findAllWithTag("Vehicle")) cars.push_back(car);
        for (auto& person : man) {
            Animation* walk = person->getComponent<Animation>();
            fallow* toDoor = person->getComponent<fallow>();
            if (!walk || !toDoor) throw MissingReference(person->name + " lacks its walk or fallow");
            walk->setEnabled(true);
            toDoor->setEnabled(true);
        }
        for (auto& car : cars) car->setActive(false);
    });
}

void level8script::update() {
    guarded([&] {
        if (!b) return;
        for (auto& person : man) {
            // With three people, the first empty reference ends the loop; the other two need not
            // have arrived.
            if (person) continue;  // still in the scene
            animation();
            b = false;
            return;
        }
    });
}

void level8script::animation() {
    guarded([&] {
        // This and the traffic come before the running test, so both return even when the level is
        // paused or lost.
        mobiledrag->setActive(true);
        for (auto& car : cars) car->setActive(true);
        GameManager& gm = career::manager();
        // People keep walking while the game is paused and after a failure. After a failure the
        // boarding frees nothing; while paused the controls come back with the resume.
        if (!gm.running()) return;
        // No collider is at hand here, so the bus is looked up through the engine.
        career::setPlayerKinematic(engine(), false);
        gm.showDriving(true);
        StartPoint->setActive(false);
        EndPoint->setActive(true);
    });
}

}  // namespace pv
