/*
 * Drives one clip through a ClipPlayer: enabling starts it, each update advances it by the frame
 * time multiplied by speed, and disabling stops it.
 */
#include "engine/render/Animator.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

void Animator::onEnable() {
    if (clip) player_.start(clip, gameObject());
}

void Animator::onDisable() {
    player_.stop();
}

void Animator::update() {
    player_.advance(time().deltaTime * speed, gameObject());
}

PV_COMPONENT(Animator) {
    t.optionalField("clip", &Animator::clip).field("speed", &Animator::speed);
}

}  // namespace pv
