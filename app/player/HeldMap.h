#pragma once
// A small camera looking straight down (the mini-map) sees, frame after frame, a city that stands
// still under it. The renderer draws what stands still (the merged batches) once into a held
// picture of a square around the camera, north-up, with its depth, and each frame shows that
// picture turned and placed for the camera's position and heading; only what moves is drawn over
// it. HeldMap is the plain bookkeeping of that picture (no GL here): which square it covers, at how
// many texels, which batches it holds, and when it is drawn again. The renderer keeps the picture
// shown, and draws the next one (multisampled) a strip a frame, so that no frame pays for a whole
// one; complete, it is resolved into the one shown.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/player/StaticBatcher.h"
#include "engine/render/RenderFrame.h"

namespace pv {

// What a held picture depends on besides where it is: drawn again when any of it changes.
struct HeldMapLook {
    float orthographicSize = 0;
    int viewW = 0, viewH = 0;                     // the camera's viewport, pixels
    float height = 0, nearClip = 0, farClip = 0;  // the camera's; its depth values mean these
    Color background;
    uint32_t cullingMask = 0;
    const void* quality = nullptr;  // the quality level drawn at
    Vector3 toSun;
    Color sun, ambient;
    bool operator==(const HeldMapLook&) const = default;
    // Whether a picture of one can stand in for the other while the next is drawn: the same depth.
    bool sameDepth(const HeldMapLook& o) const {
        return height == o.height && nearClip == o.nearClip && farClip == o.farClip;
    }
};

// The square a picture covers, centred on a texel corner, and its texels a side.
struct HeldMapRegion {
    float centerX = 0, centerZ = 0, half = 0;
    int texels = 0;
};

class HeldMap {
public:
    static constexpr int kStrips = 4;  // frames a picture after the first is drawn over
    // The square around the view's turning circle is this much wider than the circle, so the view
    // may drift this far from its centre (half of it before the next picture is begun).
    static constexpr float kMargin = 0.4f;
    // Texels a metre against the viewport's pixels a metre: the picture is multisampled, so at
    // one a thin line (a parking bay's) is still there, faint, once it is turned and resampled.
    static constexpr float kDensity = 1.0f;

    // The square and texels for a view of this look centred (on a texel corner) at `at`.
    static HeldMapRegion regionAround(const HeldMapLook& look, Vector3 at);
    // The radius of the circle any turn of the view stays in.
    static float viewRadius(const HeldMapLook& look);
    // Whether every turn of a view at `at` lies inside `r`.
    static bool fits(const HeldMapRegion& r, const HeldMapLook& look, Vector3 at);

    // What this frame draws of the pictures. `wasDrawnLastFrame`: the camera was shown last frame
    // (not: a jump, a scene loaded behind a loading screen).
    struct Step {
        bool wholeNow = false;  // the shown picture is drawn again now, whole, at `region`
        int strip = -1;         // or this strip of the next picture (of kStrips rows) at `region`
        HeldMapRegion region;
        bool completes = false;  // that strip is the next picture's last: it is shown from this frame on
    };
    Step plan(const HeldMapLook& look, Vector3 at, const std::vector<const StaticBatch*>& batches,
              int64_t rebuilds, bool wasDrawnLastFrame);
    // Whether the shown picture holds this batch (else it is drawn over the picture as it is).
    bool holds(const StaticBatch& b) const { return shown_.holds(b); }
    const HeldMapRegion& shownRegion() const { return shown_.region; }

private:
    struct Picture {
        bool valid = false;
        HeldMapRegion region;
        HeldMapLook look;
        int64_t rebuilds = 0;
        int nextStrip = 0;
        // The batches there when it was begun; a weak handle tells a freed-and-reused address apart.
        std::vector<std::pair<const MeshData*, std::weak_ptr<const MeshData>>> batches;
        // A picture of the square around `at`, holding the batches there now.
        static Picture begin(const HeldMapLook& look, Vector3 at,
                             const std::vector<const StaticBatch*>& current, int64_t rebuilds);
        bool holds(const StaticBatch& b) const;
    };
    Picture shown_, next_;
};

// The shown picture over the camera's viewport: a full-viewport triangle whose corners map, by
// `uToHeld`, to where they fall in the picture (a turn and a shift: both look straight down). It
// writes the picture's depth, so what moves is hidden under what stands above it, and puts on the
// fog from where the camera is now (the picture is drawn without any).
inline const char* const kHeldMapVs = R"(#version 300 es
uniform mat4 uToHeld;   // the camera's clip space to the picture's
uniform mat4 uToWorld;  // the camera's clip space to the world
out vec2 vUv;
out vec2 vWorld;  // x, z
void main() {
    vec4 p = vec4(vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0, 0.0, 1.0);
    vUv = (uToHeld * p).xy * 0.5 + 0.5;
    vWorld = (uToWorld * p).xz;
    gl_Position = p;
}
)";

inline const char* const kHeldMapFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vWorld;
uniform sampler2D uColor;
uniform highp sampler2D uDepth;
uniform vec2 uDepthToY;  // world height = x - y * depth
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start); 0, 0 without fog
out vec4 fragColor;
void main() {
    vec3 c = texture(uColor, vUv).rgb;
    float d = texture(uDepth, vUv).r;
    gl_FragDepth = d;
    if (d < 1.0) {  // not the background
        vec3 p = vec3(vWorld.x, uDepthToY.x - uDepthToY.y * d, vWorld.y);
        c = mix(c, uFogColor, clamp((length(p - uCamPos) - uFog.x) * uFog.y, 0.0, 1.0));
    }
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace pv
