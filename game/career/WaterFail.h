#pragma once
// On a trigger volume over water: the bus driving in fails the level (canvases hidden, fail
// panel, bus frozen, sound off).
#include "engine/core/Component.h"

namespace pv {

class WaterFail : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
