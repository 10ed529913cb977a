/*
 * Records which pointers went down on the widget and which are over it, and derives its state and
 * tint from those two id sets on demand. Pointers are recorded even while the widget is not
 * interactable, so switching interactable back on gives a state that matches them at once.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace pv {

PV_COMPONENT(Selectable) {
    t.field("interactable", &Selectable::interactable)
        .optionalField("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("highlightedColor", &Selectable::highlightedColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::canAct() const {
    return interactable && isActiveAndEnabled();
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

Selectable::State Selectable::state() const {
    // Tested first, so Disabled outranks a press in progress.
    if (!interactable) return State::Disabled;
    // A pointer that went down here and is still over it shows as pressed.
    for (int id : down_)
        if (inside_.count(id)) return State::Pressed;
    // Ids are matched, not just counted: finger 1 pressed here and moved off while finger 2 hovers
    // gives Highlighted, not Pressed.
    if (!inside_.empty()) return State::Highlighted;
    return State::Normal;
}

Color Selectable::stateTint() const {
    switch (state()) {
        case State::Normal:
            return normalColor;
        case State::Highlighted:
            return highlightedColor;
        case State::Pressed:
            return pressedColor;
        case State::Disabled:
            return disabledColor;
    }
    return normalColor;
}

void Selectable::applyTint() const {
    if (Graphic* g = graphic()) g->setTint(stateTint());
}

void Selectable::onPointerDown(const PointerData& p) {
    down_.insert(p.id);
}
void Selectable::onPointerUp(const PointerData& p) {
    down_.erase(p.id);
}
void Selectable::onPointerEnter(const PointerData& p) {
    inside_.insert(p.id);
}
void Selectable::onPointerExit(const PointerData& p) {
    inside_.erase(p.id);
}

void Selectable::onDisable() {
    // Ids left behind would still show as pressed or highlighted when the widget is enabled again.
    // The tint comes last because it is computed from these sets.
    down_.clear();
    inside_.clear();
    applyTint();
}

}  // namespace pv
