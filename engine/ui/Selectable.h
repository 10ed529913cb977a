#pragma once
// Base of the widgets a pointer works: interactable, and a colour tint on its target graphic for
// each state (normal, highlighted under the mouse, pressed, disabled). A widget that is not
// interactable still catches the touch (nothing under it reacts) but ignores it.
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

namespace pv {

class Graphic;

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // empty: the Graphic on this object
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isInteractable() const { return interactable; }
    void setInteractable(bool on) { interactable = on; }
    // Active, enabled and interactable: pointer events act.
    bool canAct() const;
    Graphic* graphic() const;

    enum class State { Normal, Highlighted, Pressed, Disabled };
    State state() const;
    Color stateTint() const;
    // Puts the current state's tint on the target graphic (the UI system does it every frame).
    void applyTint() const;

    bool isPointerInside() const { return !inside_.empty(); }
    bool isPointerDown() const { return !down_.empty(); }

    void onPointerDown(const PointerData& p) override;
    void onPointerUp(const PointerData& p) override;
    void onPointerEnter(const PointerData& p) override;
    void onPointerExit(const PointerData& p) override;
    void onDisable() override;

  private:
    std::set<int> down_, inside_;
};

}  // namespace pv
