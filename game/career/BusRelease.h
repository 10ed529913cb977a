#pragma once
// Frees the bus (the active object tagged "Player") again: called by an event at the end of a
// boarding animation, after a pick-up script has left the bus frozen at the stop.
#include "engine/core/Component.h"

namespace pv {

class BusRelease : public Component {
  public:
    void Release();
};

}  // namespace pv
