/*
 * Reads a camera's viewport rectangle from scene data, lists a camera with the RenderSystem while
 * it is enabled, and picks the main camera from that list. Without a RenderSystem, registration is
 * skipped and main returns null.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace pv {

void FieldCodec<ViewportRect>::decode(const nlohmann::json& j, ViewportRect& v, FieldContext&) {
    if (j.is_array() && j.size() == 4) {
        v = {detail::number(j[0]), detail::number(j[1]), detail::number(j[2]), detail::number(j[3])};
        return;
    }
    // The object form starts from the full-view default, so omitted keys keep it: {"w": 0.5} gives
    // x 0, y 0, w 0.5, h 1. The result goes to v only after the last key, so a throw on the way
    // leaves v as it was.
    if (j.is_object()) {
        ViewportRect r;
        for (auto it = j.begin(); it != j.end(); ++it) {
            float f = detail::number(it.value());
            if (it.key() == "x")
                r.x = f;
            else if (it.key() == "y")
                r.y = f;
            else if (it.key() == "w")
                r.w = f;
            else if (it.key() == "h")
                r.h = f;
            else
                throw EngineError("unknown rect key \"" + it.key() + "\"");
        }
        v = r;
        return;
    }
    detail::typeError("[x, y, w, h]", j);
}

void Camera::onEnable() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void Camera::onDisable() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}
void Camera::onDestroy() {
    onDisable();
}

Camera* Camera::main(Engine& engine) {
    auto* s = engine.system<RenderSystem>();
    if (!s) return nullptr;
    // Kept as the fallback while the search for the tag goes on; list order decides here, not
    // depth.
    Camera* first = nullptr;
    for (Camera* c : s->cameras()) {
        if (c->compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

PV_COMPONENT(Camera) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("rect", &Camera::rect)
        .field("cullingMask", &Camera::cullingMask)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace pv
