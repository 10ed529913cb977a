#pragma once
// A tick box. Setting isOn, by a tap or from code, fires onValueChanged with the new value, and only
// when the value changes. The checkmark graphic is shown while on.
#include <functional>

#include "engine/core/Binding.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace pv {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable {
  public:
    Ref<Graphic> graphic;  // the checkmark
    Ref<ToggleGroup> group;
    Bindings onValueChanged;  // a bool argument is passed to operations that take one
    UiListeners<bool> listeners;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void setGroup(ToggleGroup* g);
    void addListener(std::function<void(bool)> fn) { listeners.add(std::move(fn)); }
    void addListener(Component& owner, std::function<void(bool)> fn) { listeners.add(owner, std::move(fn)); }

    void onPointerClick(const PointerData& p) override;
    void onLoad() override;
    void onEnable() override;
    void onDisable() override;

    static bool Toggle::*isOnField() { return &Toggle::isOn_; }

  private:
    void set(bool on, bool notify);
    void showCheckmark() const;
    bool isOn_ = true;
    Ref<ToggleGroup> registeredIn_;
};

}  // namespace pv
