#include "game/freeride/Player.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/freeride/FreeRideManager.h"

namespace pv {

PV_COMPONENT(Player) {}

void Player::onTriggerEnter(Collider& other) {
    SceneObject& coin = other.gameObject();
    if (coin.tag != "star") return;
    // The coin is destroyed at the end of the frame; hiding it now keeps a second contact reported
    // in the same step from paying twice.
    if (!coin.activeInHierarchy()) return;
    coin.setActive(false);
    engine().destroy(&coin);
    FreeRideManager::Instance->collected();
}

void Player::onCollisionEnter(Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Water") return;
    FreeRideManager& manager = *FreeRideManager::Instance.require();
    if (!manager.fail(FailReason::River)) return;
    gameObject().getComponent<RigidBody>()->setKinematic(true);
    AudioListener::volume = 0;
}

}  // namespace pv
