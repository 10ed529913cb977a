/*
 * Holds an on/off state whose changes by tap or code pass through set(), which consults the group
 * before storing and notifies last. registeredIn_ remembers which group lists this toggle, since
 * the public group field may point elsewhere by the time the toggle has to be taken off.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace pv {

PV_COMPONENT(Toggle) {
    t.base("Selectable")
        .field("isOn", Toggle::isOnField())
        .optionalField("graphic", &Toggle::graphic)
        .optionalField("group", &Toggle::group)
        .field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group.get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped) g->registerToggle(*this);
    if (grouped && !on && !g->allowSwitchOff) {
        bool otherOn = false;
        for (Toggle* t : g->activeToggles()) otherOn |= t != this;
        if (!otherOn) return;  // the group keeps one on
    }
    // Must be stored before the group is told. Without allowSwitchOff, when B goes on while A is
    // on, A's own set(false) looks for another toggle that is on; it finds B only because isOn_ is
    // already true. Otherwise A would refuse and both would stay on.
    isOn_ = on;
    if (grouped && on) g->notifyToggleOn(*this, notify);
    showCheckmark();
    if (!notify) return;
    OpArg arg = OpArg::ofBool(on);
    invokeAll(onValueChanged, log(), &arg);
    listeners.invoke(log(), "Toggle", on);
}

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = registeredIn_.get()) old->unregisterToggle(*this);
    registeredIn_.reset();
    group = Ref<ToggleGroup>(g);
    if (g && isActiveAndEnabled()) {
        g->registerToggle(*this);
        registeredIn_ = group;
        // The toggle is already on, so set() would return early; the group is told directly.
        if (isOn_ && g->isActiveAndEnabled()) g->notifyToggleOn(*this);
    }
}

void Toggle::onPointerClick(const PointerData&) {
    if (canAct()) setIsOn(!isOn_);
}

void Toggle::showCheckmark() const {
    if (Graphic* g = graphic.get()) g->setAlphaFactor(isOn_ ? 1.0f : 0.0f);
}

void Toggle::onLoad() {
    showCheckmark();
}

void Toggle::onEnable() {
    if (ToggleGroup* g = group.get()) {
        g->registerToggle(*this);
        registeredIn_ = group;
    }
    showCheckmark();
}

void Toggle::onDisable() {
    Selectable::onDisable();
    if (ToggleGroup* g = registeredIn_.get()) g->unregisterToggle(*this);
    registeredIn_.reset();
}

}  // namespace pv
