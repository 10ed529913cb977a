/*
 * Lists a light with the RenderSystem while it is enabled and takes it off again on disable or
 * destroy; without a RenderSystem both steps are skipped.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace pv {

void Light::onEnable() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void Light::onDisable() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}
void Light::onDestroy() {
    onDisable();
}

PV_COMPONENT(Light) {
    t.field("color", &Light::color).field("intensity", &Light::intensity).field("shadows", &Light::shadows);
}

}  // namespace pv
