#pragma once
// Small steps the career scripts share: freezing and releasing a body, starting and stopping a
// vehicle on its route, finding the bus. Each throws the engine's MissingReference when what it
// needs is not there, so the calling operation ends where the scene is incomplete.
#include <string>

namespace pv {

class Collider;
class Component;
class Engine;
class RigidBody;
class SceneObject;
class GameManager;

namespace career {

// The body of the object that owns `collider` (its own or the one it is attached to).
RigidBody& bodyOf(Collider& collider);
RigidBody& bodyOf(SceneObject& object);
void setKinematic(SceneObject& object, bool kinematic);
void setKinematic(Collider& collider, bool kinematic);
// The one active object tagged "Player".
SceneObject& activePlayer(const Engine& engine);
void setPlayerKinematic(const Engine& engine, bool kinematic);
// Enables or disables the waypoint follower on `vehicle`.
void setFollower(SceneObject& vehicle, bool enabled);
// The career scene's manager (GameManager.Instance).
GameManager& manager();
// The master (listener) volume.
void setMasterVolume(float volume);
// Seconds of an animation clip; throws when none is set.
template <class ClipPtr>
float clipLength(const ClipPtr& clip);

}  // namespace career
}  // namespace pv

#include "engine/core/Errors.h"

template <class ClipPtr>
float pv::career::clipLength(const ClipPtr& clip) {
    if (!clip) throw MissingReference("animation clip not set");
    return clip->length;
}
