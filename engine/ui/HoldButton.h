#pragma once
// A button that acts while held (horn, brake, zoom): onPress when the first pointer goes down on it,
// onRelease when the last one lifts (wherever it is by then) or when the button is hidden or
// destroyed while held.
#include <set>

#include "engine/core/Binding.h"
#include "engine/ui/Selectable.h"

namespace pv {

class HoldButton : public Selectable {
  public:
    Bindings onPress;
    Bindings onRelease;

    bool isHeld() const { return !holders_.empty(); }
    // Lets go of every pointer (fires onRelease when it was held).
    void release();

    void onPointerDown(const PointerData& p) override;
    void onPointerUp(const PointerData& p) override;
    void onDisable() override;

  private:
    std::set<int> holders_;
};

}  // namespace pv
