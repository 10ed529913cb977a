/*
 * Puts enabled settings on RenderSystem's list, whose front entry supplies the frame's ambient
 * light and fog, and registers the five fields by name.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace pv {

void RenderSettings::onEnable() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void RenderSettings::onDisable() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}
// Repeating the removal is harmless: once slot_ is -1, RenderSystem leaves its list alone.
void RenderSettings::onDestroy() {
    onDisable();
}

PV_COMPONENT(RenderSettings) {
    t.field("ambientLight", &RenderSettings::ambientLight)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd);
}

}  // namespace pv
