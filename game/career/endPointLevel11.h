#pragma once
// Race finish: the bus arriving first wins (rivals vanish); a rival ("Enemy") arriving first
// loses the race (rivals stop, bus frozen, sound off).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class cutscene11;

class endPointLevel11 : public Component {
  public:
    Ref<cutscene11> l11;
    Array<Ref<SceneObject>> enmy;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
