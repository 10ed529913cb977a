#pragma once
// Draws a RenderFrame with OpenGL ES 3.0: a shadow map from the sun, each camera by depth into its
// viewport of the scene target (scaled and multisampled by the quality level), particles as
// camera-facing quads, then the UI at full resolution, back to front. The finished image stays in
// an own framebuffer so that screenshots read exactly what was drawn, whatever the window system
// does. Every call needs the same current GL ES 3.0 context.
//
// How it is put together (GlRenderer.cpp): `render()` sizes the targets, lets the StaticBatcher
// merge what stands still, and calls one function per pass in order: shadowPass (a copy of a held
// map of what stands still with what moves drawn over it: HeldShadow.h), then per camera
// drawCamera (clear, collectVisible, opaque meshes front to back with cut-out ones last, the sky
// where they left the background, transparent meshes back to front, particles; a mini-map instead
// shows its held picture of what stands still and draws what moves over it: HeldMap.h),
// resolveScene, uiPass. Each pass first states the GL state it draws with to a GlStateCache (GlState.h), so
// none depends on what the one before it left behind. Shaders are in GlShaders.h (the mesh
// program per feature set: shadow taps, fog, discarding see-through texels, texture arrays); GPU
// copies of meshes and textures in GpuCache, mesh textures of one size in TextureArrays (so a
// still block is one batch and one draw whatever its textures); UI triangles come from
// UiGeometry (nine-sliced sprites too) and FontAtlas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/player/RenderQuality.h"

namespace pv {

struct RenderFrame;
struct DrawUI;
class GpuCache;
class TextureArrays;

struct RendererStats {
    int meshesDrawn = 0, meshesCulled = 0, shadowCasters = 0, particlesDrawn = 0, uiElements = 0;
    int drawCalls = 0;
    int64_t triangles = 0;  // every pass's, the shadow map's included
    // The frame's mesh programs: shadow-map taps per pixel (0, 1 or 4) and whether they fog. A
    // draw no shadow or fog reaches uses a program without them.
    int meshShadowTaps = 0;
    bool meshFog = false;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and loads the font; false with the reason when the context cannot do it.
    // A missing font is not fatal: text is then not drawn and `warning` says why.
    bool init(std::string* error, std::string* warning = nullptr);
    // Renders a picture of width x height pixels into the internal target, or straight into the
    // window's framebuffer with `drawsIntoWindow`; `overlay` (may be null) is extra UI drawn last. UI
    // positions (window pixels) are scaled from frame.windowWidth/Height to the picture.
    void render(const RenderFrame& frame, const RenderQuality& quality, int width, int height,
                const std::vector<DrawUI>* overlay = nullptr);
    // Copies the last picture to the default framebuffer of the given drawable size; nothing to do
    // when it was drawn there.
    void present(int drawableWidth, int drawableHeight);
    // The last picture as RGBA8, row 0 at the top, alpha opaque. Drawn into the window, it can be
    // read until the window's buffers are swapped.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // The picture is drawn into the window's framebuffer (its size the drawable's), saving the
    // full-screen copy `present` makes from the internal target: a software driver shades every
    // pixel of that copy (2-4 ms a frame at 1280x720 on four cores). The window's player sets it;
    // runs that read the picture after the swap (a screenshot run) keep the target.
    bool drawsIntoWindow = false;
    // A small camera looking straight down (the mini-map) shows a held picture of what stands still
    // with what moves drawn over it (HeldMap.h); off, it is drawn as any other camera.
    bool holdsMiniMaps = true;
    // The sun's shadow map is a copy of a held map of what stands still with what moves drawn over
    // it (HeldShadow.h); off, every caster is drawn into it every frame.
    bool holdsShadows = true;
    const RendererStats& stats() const { return stats_; }
    const GpuCache& cache() const;
    const TextureArrays& arrays() const;
    // Frames a cached mesh or texture may go unused before its GPU copy is freed.
    int evictAfterFrames = 600;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RendererStats stats_;
};

}  // namespace pv
