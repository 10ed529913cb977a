#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/RenderSystem.h"

namespace pv {

MaterialPtr MeshRenderer::material() {
    // A new shared material assigned since the last call gets its own copy again.
    if (!own_ || own_ != sharedMaterial) {
        own_ = sharedMaterial ? sharedMaterial->clone()
                              : std::make_shared<Material>("Default-Material (Instance)");
        sharedMaterial = own_;
    }
    return own_;
}

void MeshRenderer::onEnable() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void MeshRenderer::onDisable() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}
void MeshRenderer::onDestroy() {
    onDisable();
}

PV_COMPONENT(MeshRenderer) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("sharedMaterial", &MeshRenderer::sharedMaterial)
        .field("castShadows", &MeshRenderer::castShadows)
        // Materials (and the paint put on them) last for a run; a fresh run starts from the files.
        .onReset([] {
            MaterialLibrary::clear();
            AnimationClipLibrary::clear();
        });
}

}  // namespace pv
