#pragma once
// Toggles in one group are exclusive: turning one on turns the others off (each firing its own
// value-changed event first). Without allowSwitchOff the one that is on cannot be turned off by a
// tap or by code while it is the only one on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Toggle;

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);
    // Turns every other toggle of the group off (firing their events when notify is set).
    void notifyToggleOn(Toggle& on, bool notify = true);
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace pv
