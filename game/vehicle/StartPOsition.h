#pragma once
// Puts all three buses on this object's start point at scene start, so whichever one the level
// manager shows begins here.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class StartPOsition : public Component {
  public:
    Array<Ref<Transform>> player;

    void onStart() override;
};

}  // namespace pv
