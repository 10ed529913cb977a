#pragma once
// On the chased vehicle. Each ram by the bus takes 0.2 off its strength bar; below 0.2 the
// vehicle is caught and the level is won. If it touches an object tagged "Enemy" first (its
// accomplices, its hideout) it has got away: the level is lost.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Image;

class EnemyCatch : public Component {
  public:
    Ref<SceneObject> FailPanel;
    Ref<Image> imge;
    Ref<SceneObject> abc;

    static constexpr float kRamDamage = 0.2f;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;
};

}  // namespace pv
