/*
 * Knocks a walking man down when an object tagged "Player" hits him. The reaction runs in one
 * guarded block, so a step that throws ends it and the later steps are skipped.
 */
#include "game/career/destroyman.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animation.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(destroyman) {
    t.field("hitsound", &destroyman::hitsound)
        .field("anim2", &destroyman::anim2)
        .optionalField("anim1", &destroyman::anim1);
}

void destroyman::onCollisionEnter(Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Player") return;
    guarded([&] {
        hitsound->play();
        // Looked up again on every hit, so a value set through the optional field is replaced.
        anim1 = gameObject().getComponent<Animation>();
        anim1->clip = anim2;
        anim1->play();
        career::setFollower(gameObject(), false);
        RigidBody& body = career::bodyOf(gameObject());
        // Both pushes use the man's own axes, not the bus's direction: 400 forward and 200 up aim
        // the throw about 27 degrees above his forward axis.
        body.addForce(transform().forward() * kForwardForce, ForceMode::Force);
        body.addForce(transform().up() * kUpForce, ForceMode::Force);
        Transform* parent = transform().parent();
        if (!parent) throw MissingReference(gameObject().name + " has no parent");
        engine().destroy(&parent->gameObject(), kRemoveDelay);
    });
}

}  // namespace pv
