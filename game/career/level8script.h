#pragma once
// Boarding at a stop: the bus stands (frozen, canvases and traffic hidden) while the people walk
// to its door; the first one to board releases it, once: bus free, canvases and traffic back, the
// end marker shown.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class level8script : public Component {
  public:
    Ref<SceneObject> EndPoint;
    Ref<SceneObject> StartPoint;
    Array<Ref<SceneObject>> man;
    Array<Ref<SceneObject>> cars;
    bool b = true;
    Ref<SceneObject> mobiledrag;

    void onTriggerEnter(Collider& other) override;
    void update() override;
    void animation();
};

}  // namespace pv
