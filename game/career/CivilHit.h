#pragma once
// On a trigger volume (the bus's bumper): a pedestrian ("Man") that gets in is knocked down: a
// sound, no more collisions, the walk stops. The level goes on.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class AudioSource;

class CivilHit : public Component {
  public:
    Ref<AudioSource> hitsound;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
