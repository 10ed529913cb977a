/*
 * Keeps a list of toggles without duplicates and, when one goes on, turns the others off through
 * their own setters.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Toggle.h"

namespace pv {

PV_COMPONENT(ToggleGroup) {
    t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

void ToggleGroup::registerToggle(Toggle& t) {
    for (const auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.push_back(Ref<Toggle>(&t));
}

void ToggleGroup::unregisterToggle(Toggle& t) {
    // Also drops entries whose toggle is gone.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
    // Turning a toggle off can run callbacks that register or unregister toggles, so the walk uses
    // a copy and checks each toggle's state only when it gets there.
    auto copy = toggles_;
    for (const auto& r : copy)
        if (Toggle* t = r.get(); t && t != &on && t->isOn()) {
            if (notify)
                t->setIsOn(false);
            else
                t->setIsOnWithoutNotify(false);
        }
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
    return out;
}

}  // namespace pv
