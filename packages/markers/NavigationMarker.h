#pragma once
// The on-screen navigation marker display. Every frame after all updates, for each enabled
// NavigationTarget in turn, it places that target's marker image over it on screen (pinned to the
// screen edge while the target is off screen or behind the camera; seen through the main camera),
// then stores the target's distance from the bus (the active object tagged "Player") under the
// float key "Maonnisiri". With several targets the last one handled in the frame wins.
// Put it on an element under a Canvas; the markers it makes are children of that element.
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class NavigationTarget;
class RectTransform;

class NavigationMarker : public Component {
  public:
    static constexpr const char* DistanceKey = "Maonnisiri";

    TexturePtr markerSprite;          // null: a solid square
    Vector2 markerSize{48, 48};       // canvas units
    float edgeMargin = 40;            // window pixels kept free at the screen edge
    bool showMarkers = true;          // false: only the distance is stored

    // Distance stored in the last frame for each handled target, in handling order (tests, debug).
    const std::vector<float>& lastDistances() const { return lastDistances_; }

    void lateUpdate() override;
    void onDisable() override;

  private:
    struct Made {
        Ref<NavigationTarget> target;
        Ref<RectTransform> element;
    };
    RectTransform* markerFor(NavigationTarget& t);
    void place(NavigationTarget& t, RectTransform& element);
    void hideUnused(const std::vector<NavigationTarget*>& shown);

    std::vector<Made> made_;
    std::vector<float> lastDistances_;
};

}  // namespace pv
