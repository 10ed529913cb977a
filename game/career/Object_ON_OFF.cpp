/*
 * Measures the distance between the bus and myBody each frame and sets myBody active or inactive
 * to match.
 */
#include "game/career/Object_ON_OFF.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(Object_ON_OFF) {
    t.optionalField("Player", &Object_ON_OFF::Player)
        .field("clearDistance", &Object_ON_OFF::clearDistance)
        .field("myBody", &Object_ON_OFF::myBody);
}

void Object_ON_OFF::onStart() {
    guarded([&] { Player = &career::activePlayer(engine()); });
}

void Object_ON_OFF::update() {
    guarded([&] {
        // Looked up again each frame, so the distance is always taken to the bus now active.
        Player = &career::activePlayer(engine());
        float d = Vector3::distance(myBody->transform().position(), Player->transform().position());
        // The limit itself counts as near: with 40, a distance of 40 shows the object and 40.1
        // hides it.
        myBody->setActive(d <= clearDistance);
    });
}

}  // namespace pv
