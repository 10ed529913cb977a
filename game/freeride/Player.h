#pragma once
// The free-ride rules on the bus: a coin ("star") that the bus drives through is taken away and
// counted by the free-ride manager; running into water ("Water") ends the ride with the failed
// panel, the bus frozen and the sound off. Contacts with anything else do nothing.
#include "engine/core/Component.h"

namespace pv {

class Player : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;
};

}  // namespace pv
