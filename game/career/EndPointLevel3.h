#pragma once
// End marker: the bus reaching it completes the level, the sound goes off and the bus stops.
#include "engine/core/Component.h"

namespace pv {

class EndPointLevel3 : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
