#pragma once
// The mini-map camera: every frame after all updates it stands over the bus at its own height,
// looking straight down and turned with the bus's heading.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Transform;

class MiniMap : public Component {
  public:
    Ref<Transform> player;

    void lateUpdate() override;
};

}  // namespace pv
