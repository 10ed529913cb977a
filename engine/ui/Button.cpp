/*
 * A click runs the onClick bindings before the listeners added from code, whether a pointer or a
 * caller made it.
 */
#include "engine/ui/Button.h"

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Button) {
    t.base("Selectable").field("onClick", &Button::onClick);
}

void Button::click() {
    if (!canAct()) return;
    invokeAll(onClick, log());
    listeners.invoke(log(), "Button");
}

void Button::onPointerClick(const PointerData&) {
    click();
}

}  // namespace pv
