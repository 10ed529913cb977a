#pragma once
// A place the on-screen navigation markers point at. While it is enabled on an active object the
// NavigationMarker display shows a marker at it and stores its distance from the bus.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class RectTransform;

class NavigationTarget : public Component {
  public:
    Vector3 offset{0, 0, 0};       // the marked point relative to the object's position (world axes)
    Color color = Color::white();  // tint of its marker
    // A marker element placed in the scene for this target; empty: the display makes one.
    Ref<RectTransform> marker;

    Vector3 markedPoint() const;

    // Enabled targets of the engine, in the order they were enabled.
    static std::vector<NavigationTarget*> enabledTargets(const Engine& engine);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    static std::vector<Ref<NavigationTarget>>& live();
};

}  // namespace pv
