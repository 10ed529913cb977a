/*
 * Keeps one list of components per kind and turns them into a frame of plain draw data. Components
 * add and remove themselves through the overloads below, which share two helpers and store the
 * list index in the component's slot_. After lateUpdate, postLateUpdate runs collect, which walks
 * the lists and asks drawPose and drawMatrix where cameras and meshes stand. The lists hold raw
 * pointers, so a component has to be removed before it is destroyed.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PoseProvider.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"

namespace pv {

namespace {
// The variable exists for its initialiser, which registers the factory under "render" during
// static initialisation.
const bool registered = registerEngineSystem(
    "render", [](Engine& e) { return std::unique_ptr<EngineSystem>(new RenderSystem(e)); });

// Swap-remove lists; each member remembers its index so removal is O(1).
template <class T>
void addTo(std::vector<T*>& list, T& item, int& slot) {
    // A slot of 0 or more means already listed; a second add must not create a duplicate, since
    // one slot can track only one entry.
    if (slot >= 0) return;
    slot = int(list.size());
    list.push_back(&item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T& item, int& slot, int T::*slotMember) {
    // The slot is trusted only if the list really holds this item there; otherwise the list stays
    // untouched and a repeated removal does nothing.
    if (slot < 0 || size_t(slot) >= list.size() || list[size_t(slot)] != &item) {
        slot = -1;
        return;
    }
    T* last = list.back();
    // With [A, B, C], removing A gives [C, B] and C's slot becomes 0. If the item is itself the
    // last one, these lines write it over itself, so its slot must be reset to -1 after them.
    list[size_t(slot)] = last;
    last->*slotMember = slot;
    list.pop_back();
    slot = -1;
}
}  // namespace

void RenderSystem::add(Camera& c) {
    addTo(cameras_, c, c.slot_);
}
void RenderSystem::remove(Camera& c) {
    removeFrom(cameras_, c, c.slot_, &Camera::slot_);
}
void RenderSystem::add(MeshRenderer& r) {
    addTo(renderers_, r, r.slot_);
}
void RenderSystem::remove(MeshRenderer& r) {
    removeFrom(renderers_, r, r.slot_, &MeshRenderer::slot_);
}
void RenderSystem::add(Light& l) {
    addTo(lights_, l, l.slot_);
}
void RenderSystem::remove(Light& l) {
    removeFrom(lights_, l, l.slot_, &Light::slot_);
}
void RenderSystem::add(RenderSettings& s) {
    addTo(settings_, s, s.slot_);
}
void RenderSystem::remove(RenderSettings& s) {
    removeFrom(settings_, s, s.slot_, &RenderSettings::slot_);
}
void RenderSystem::add(ParticleSystem& p) {
    addTo(particles_, p, p.slot_);
}
void RenderSystem::remove(ParticleSystem& p) {
    removeFrom(particles_, p, p.slot_, &ParticleSystem::slot_);
}

void RenderSystem::drawPose(const Transform& t, Vector3& position, Quaternion& rotation) const {
    if (poses_) {
        // The nearest ancestor (or the object itself) moved by a body carries its children along.
        for (const Transform* a = &t; a; a = a->parent()) {
            Vector3 p;
            Quaternion r;
            if (!poses_->interpolatedPose(*a->owner(), p, r)) continue;
            if (a == &t) {
                position = p;
                rotation = r;
            } else {
                // The offset from the ancestor is taken from the current transforms, turned into
                // the ancestor's local axes and reapplied to the blended pose. Without rotation,
                // an ancestor at x = 10 drawn at 9.5 puts a child at 12 on 11.5, so the two move
                // as one.
                Quaternion inv = a->rotation().inverse();
                position = p + r * (inv * (t.position() - a->position()));
                rotation = (r * (inv * t.rotation())).normalized();
            }
            return;
        }
    }
    position = t.position();
    rotation = t.rotation();
}

Matrix4 RenderSystem::drawMatrix(const Transform& t) const {
    // Without a provider the transform's own matrix is used directly; otherwise it is rebuilt from
    // the drawn pose, and scale, which a provider does not supply, comes from the transform.
    if (!poses_) return t.localToWorldMatrix();
    Vector3 p;
    Quaternion r;
    drawPose(t, p, r);
    return Matrix4::trs(p, r, t.lossyScale());
}

void RenderSystem::postLateUpdate() {
    if (engine_.drawn()) collect(engine_.renderFrame());
}

void RenderSystem::collect(RenderFrame& out) {
    // The ui list is not touched here; only the three lists refilled below are emptied.
    out.cameras.clear();
    out.meshes.clear();
    out.particles.clear();

    for (Camera* c : cameras_) {
        DrawCamera d;
        drawPose(c->transform(), d.position, d.rotation);
        d.fieldOfView = c->fieldOfView;
        d.nearClip = c->nearClip;
        d.farClip = c->farClip;
        d.depth = c->depth;
        d.clearColor =
            c->clearFlags == CameraClearFlags::Skybox || c->clearFlags == CameraClearFlags::SolidColor;
        d.skybox = c->clearFlags == CameraClearFlags::Skybox;
        d.background = c->backgroundColor;
        d.vx = c->rect.x;
        d.vy = c->rect.y;
        d.vw = c->rect.w;
        d.vh = c->rect.h;
        d.cullingMask = uint32_t(c->cullingMask);
        d.orthographic = c->orthographic;
        d.orthographicSize = c->orthographicSize;
        out.cameras.push_back(d);
    }
    // Stable, so cameras of equal depth keep the order they were enabled in.
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const DrawCamera& a, const DrawCamera& b) { return a.depth < b.depth; });

    for (MeshRenderer* r : renderers_) {
        if (!r->mesh) continue;
        DrawMesh d;
        d.mesh = r->mesh;
        d.world = drawMatrix(r->transform());
        // The material's texture wins and the mesh's own is the fallback. Without a material,
        // colour, texture scale and unlit keep DrawMesh's defaults.
        if (const Material* m = r->sharedMaterial.get()) {
            d.color = m->color;
            d.texture = m->mainTexture ? m->mainTexture : r->mesh->texture;
            d.textureScale = m->textureScale;
            d.unlit = m->unlit;
        } else {
            d.texture = r->mesh->texture;
        }
        d.castShadows = r->castShadows;
        d.layer = r->gameObject().layer;
        out.meshes.push_back(std::move(d));
    }

    for (ParticleSystem* p : particles_)
        for (const Particle& q : p->particles()) out.particles.push_back({q.position, q.size, q.color});

    // The frame is reused, so sun, ambient and fog are first reset to their defaults; otherwise
    // values from a light or settings object since disabled would linger.
    out.sun = DrawLight{};
    if (!lights_.empty()) {
        const Light* l = lights_.front();
        out.sun.direction = l->transform().forward();
        out.sun.color = l->color;
        out.sun.intensity = l->intensity;
        out.sun.shadows = l->shadows;
    }
    RenderFrame defaults;
    out.ambient = defaults.ambient;
    out.fog = defaults.fog;
    out.fogColor = defaults.fogColor;
    out.fogStart = defaults.fogStart;
    out.fogEnd = defaults.fogEnd;
    if (!settings_.empty()) {
        const RenderSettings* s = settings_.front();
        out.ambient = s->ambientLight;
        out.fog = s->fog;
        out.fogColor = s->fogColor;
        out.fogStart = s->fogStart;
        out.fogEnd = s->fogEnd;
    }
}

}  // namespace pv
