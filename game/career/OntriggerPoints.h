#pragma once
// Debug aid: logs "collided" when an object tagged "EndPoint" enters its trigger volume.
#include "engine/core/Component.h"

namespace pv {

class OntriggerPoints : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
