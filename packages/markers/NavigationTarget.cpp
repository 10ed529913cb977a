/*
 * Keeps a shared list of enabled targets for the marker display to read. Enabling appends a
 * target, disabling or destroying removes it, and enabledTargets() filters the list for one
 * engine.
 */
#include "packages/markers/NavigationTarget.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace pv {

PV_COMPONENT(NavigationTarget) {
    t.field("offset", &NavigationTarget::offset)
        .field("color", &NavigationTarget::color)
        .optionalField("marker", &NavigationTarget::marker);
}

std::vector<Ref<NavigationTarget>>& NavigationTarget::live() {
    static std::vector<Ref<NavigationTarget>> list;
    return list;
}

Vector3 NavigationTarget::markedPoint() const { return transform().position() + offset; }

std::vector<NavigationTarget*> NavigationTarget::enabledTargets(const Engine& engine) {
    auto& l = live();
    // Dead references must go before the loop, which dereferences each entry unchecked.
    std::erase_if(l, [](const Ref<NavigationTarget>& r) { return !r; });
    std::vector<NavigationTarget*> out;
    for (auto& r : l)
        if (r->isActiveAndEnabled() && &r->engine() == &engine) out.push_back(r.get());
    return out;
}

void NavigationTarget::onEnable() {
    // A target enabled again therefore moves to the end of the order.
    onDisable();  // never listed twice
    live().push_back(Ref<NavigationTarget>(this));
}

void NavigationTarget::onDisable() {
    std::erase_if(live(), [this](const Ref<NavigationTarget>& r) { return !r || r.get() == this; });
}

void NavigationTarget::onDestroy() { onDisable(); }

}  // namespace pv
