/*
 * Decides, frame by frame, whether the picture being shown can stay, must be drawn again whole, or
 * should have its successor advanced by a strip. plan() checks the look, position and batches
 * against the shown picture and starts new ones over the square regionAround gives. Both pictures
 * persist between calls, and a call with a next picture pending hands out its next strip, so
 * plan() belongs once in a drawn frame.
 */
#include "app/player/HeldMap.h"

#include <algorithm>
#include <cmath>

namespace pv {

// Half the view's diagonal, as orthographicSize is half its height: size 50 with a square viewport
// gives 70.7 metres.
float HeldMap::viewRadius(const HeldMapLook& look) {
    const float aspect = float(look.viewW) / float(std::max(look.viewH, 1));
    return look.orthographicSize * std::sqrt(1 + aspect * aspect);
}

HeldMapRegion HeldMap::regionAround(const HeldMapLook& look, Vector3 at) {
    HeldMapRegion r;
    const float half = viewRadius(look) * (1 + kMargin);
    const float pixelsPerMetre = float(look.viewH) / (2 * std::max(look.orthographicSize, 0.001f));
    const float wanted = 2 * half * pixelsPerMetre * kDensity;
    // Rounded up to a multiple of 16, then limited: size 50 at 256 by 256 pixels wants about 507
    // texels and gets 512.
    r.texels = std::clamp(int(std::ceil(wanted / 16)) * 16, 64, 2048);
    // Centred on a multiple of the texel, so that one picture's texels lie where the last one's did.
    const float texel = 2 * half / float(r.texels);
    r.half = half;
    r.centerX = std::round(at.x / texel) * texel;
    r.centerZ = std::round(at.z / texel) * texel;
    return r;
}

bool HeldMap::fits(const HeldMapRegion& r, const HeldMapLook& look, Vector3 at) {
    const float radius = viewRadius(look);
    return std::fabs(at.x - r.centerX) + radius <= r.half && std::fabs(at.z - r.centerZ) + radius <= r.half;
}

HeldMap::Picture HeldMap::Picture::begin(const HeldMapLook& look, Vector3 at,
                                         const std::vector<const StaticBatch*>& current, int64_t rebuilds) {
    Picture p;
    p.valid = true;
    p.region = regionAround(look, at);
    p.look = look;
    p.rebuilds = rebuilds;
    for (const StaticBatch* b : current) p.batches.emplace_back(b->mesh.get(), b->mesh);
    // Sorted by address for the binary search in holds().
    std::sort(p.batches.begin(), p.batches.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    return p;
}

bool HeldMap::Picture::holds(const StaticBatch& b) const {
    auto it = std::lower_bound(batches.begin(), batches.end(), b.mesh.get(),
                               [](const auto& e, const MeshData* m) { return e.first < m; });
    return it != batches.end() && it->first == b.mesh.get() && !it->second.expired();
}

HeldMap::Step HeldMap::plan(const HeldMapLook& look, Vector3 at,
                            const std::vector<const StaticBatch*>& batches, int64_t rebuilds,
                            bool wasDrawnLastFrame) {
    Step s;
    // Held batches still drawn: fewer than the picture holds, some are gone (moved, rebuilt, out of
    // the scene); none, the picture is of another scene.
    const auto held = size_t(std::count_if(batches.begin(), batches.end(),
                                           [&](const StaticBatch* b) { return shown_.holds(*b); }));
    // An empty picture is not another scene, or a scene without batches would be drawn whole every
    // frame.
    const bool otherScene = !shown_.batches.empty() && held == 0;
    if (!wasDrawnLastFrame || !shown_.valid || !shown_.look.sameDepth(look) ||
        !fits(shown_.region, look, at) || otherScene) {
        next_ = Picture{};
        shown_ = Picture::begin(look, at, batches, rebuilds);
        s.wholeNow = true;
        s.region = shown_.region;
        return s;
    }
    // Strips of one picture must share a look and a square, so a half-drawn one is dropped; if the
    // shown one is stale, another begins below in this same call.
    if (next_.valid && (!(next_.look == look) || !fits(next_.region, look, at))) next_ = Picture{};
    const float drift =
        std::max(std::fabs(at.x - shown_.region.centerX), std::fabs(at.z - shown_.region.centerZ));
    const bool stale = !(shown_.look == look) || shown_.rebuilds != rebuilds ||
                       held != shown_.batches.size() ||
                       drift > 0.5f * (shown_.region.half - viewRadius(look));
    if (!next_.valid && stale) {
        next_ = Picture::begin(look, at, batches, rebuilds);
    }
    if (!next_.valid) return s;
    s.strip = next_.nextStrip++;
    s.region = next_.region;
    if (next_.nextStrip == kStrips) {
        s.completes = true;
        shown_ = std::move(next_);
        // Moving leaves valid and nextStrip as they were, so without this reset the next call
        // would hand out strip 4.
        next_ = Picture{};
    }
    return s;
}

}  // namespace pv
