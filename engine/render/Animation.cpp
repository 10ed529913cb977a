/*
 * Connects a ClipPlayer to the component's life: enabling may start the default clip, update()
 * moves it on by scaled game time, and disabling stops it. The player does the posing and fires
 * the events on this component's object.
 */
#include "engine/render/Animation.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

bool Animation::play() {
    if (!clip) return false;
    player_.start(clip, gameObject());
    return true;
}

bool Animation::play(const std::string& name) {
    AnimationClipPtr found;
    // The default clip wins over a clip of the same name in the list, and the first match in the
    // list wins over later ones.
    if (clip && clip->name == name) found = clip;
    for (const AnimationClipPtr& c : clips)
        if (!found && c && c->name == name) found = c;
    if (!found) return false;
    player_.start(found, gameObject());
    return true;
}

void Animation::stop() {
    player_.stop();
}

bool Animation::isPlaying(const std::string& name) const {
    return player_.playing() && player_.clip() && player_.clip()->name == name;
}

void Animation::sample() {
    player_.apply();
}

void Animation::onEnable() {
    if (playAutomatically && !player_.playing()) play();
}

void Animation::onDisable() {
    player_.stop();
}

void Animation::update() {
    // advance() treats a negative step as zero, so a negative speed holds the clip still.
    player_.advance(time().deltaTime * speed, gameObject());
}

PV_COMPONENT(Animation) {
    t.optionalField("clip", &Animation::clip)
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("speed", &Animation::speed)
        .op("Play", &Animation::Play)
        .op("PlayClip", &Animation::PlayClip)
        .op("Stop", &Animation::Stop);
}

}  // namespace pv
