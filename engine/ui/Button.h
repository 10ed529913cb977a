#pragma once
// A button: a press released over the same button clicks it, which calls its bindings and
// listeners. A button that is hidden or not interactable does nothing.
#include <functional>

#include "engine/core/Binding.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace pv {

class Button : public Selectable {
  public:
    Bindings onClick;
    UiListeners<> listeners;

    void addListener(std::function<void()> fn) { listeners.add(std::move(fn)); }
    void addListener(Component& owner, std::function<void()> fn) { listeners.add(owner, std::move(fn)); }
    // Clicks the button from code, as a tap would (only when it can act).
    void click();

    void onPointerClick(const PointerData& p) override;
};

}  // namespace pv
