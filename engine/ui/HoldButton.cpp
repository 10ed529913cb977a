/*
 * Keeps the ids of the pointers holding the button, so the bindings run on the change between none
 * and some, not for each finger.
 */
#include "engine/ui/HoldButton.h"

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(HoldButton) {
    t.base("Selectable").field("onPress", &HoldButton::onPress).field("onRelease", &HoldButton::onRelease);
}

void HoldButton::onPointerDown(const PointerData& p) {
    Selectable::onPointerDown(p);
    if (!canAct()) return;
    bool first = holders_.empty();
    holders_.insert(p.id);
    if (first) invokeAll(onPress, log());
}

void HoldButton::onPointerUp(const PointerData& p) {
    Selectable::onPointerUp(p);
    // An id that was not accepted at its press, or was already dropped by release(), erases
    // nothing and so fires no onRelease.
    if (!holders_.erase(p.id) || !holders_.empty()) return;
    invokeAll(onRelease, log());
}

void HoldButton::release() {
    if (holders_.empty()) return;
    holders_.clear();
    invokeAll(onRelease, log());
}

void HoldButton::onDisable() {
    Selectable::onDisable();
    release();
}

}  // namespace pv
