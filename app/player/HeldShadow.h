#pragma once
// The sun's shadow map follows the main camera, but most of what casts into it stands still (the
// merged batches). The renderer draws those once into a held depth map a little larger than the
// frame's, and each frame copies the frame's square out of it and draws only what moves (and the
// batches the held map does not hold yet) over the copy. HeldShadow is the plain bookkeeping of
// that (no GL here): where a held map lies in the sun's view, where the frame's map lies in it,
// which batches it holds, and when the next one is drawn.
//
// Every held map's centre is on the frame map's texel grid in the sun's view, so the frame's map
// is a whole-texel window of the held one (a plain copy), and shadow edges no longer crawl as the
// camera moves: a texel covers the same piece of the world whatever the camera does. The next map
// is begun once the frame's square has drifted half the slack from the shown one's centre and
// drawn a strip a frame; a jump, another sun or map size, or a member leaving a held batch (its
// shadow would stay behind) draws the shown one again whole, at once.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/player/StaticBatcher.h"
#include "engine/core/Math.h"

namespace pv {

// A held map's place: its centre in the sun's view (see HeldShadow::sunView; x and y on the texel
// grid, z the middle of its depth), its texels a side, and the sun and frame map size it is for.
struct HeldShadowBox {
    Vector3 toSun;
    int mapSize = 0;  // the frame's map, texels a side
    float centerX = 0, centerY = 0, centerZ = 0;
    int texels = 0;
};

// The frame's map inside a held one: its lower-left texel there, and whether it lies inside.
struct HeldShadowWindow {
    int x = 0, y = 0;
    bool inside = false;
    float drift = 0;       // metres across the sun's view from the held map's centre (the larger axis)
    float depthDrift = 0;  // metres along the sun's rays from the middle of its depth
};

class HeldShadow {
public:
    static constexpr int kStrips = 4;        // frames the next held map is drawn over
    static constexpr float kSlack = 6;       // metres the frame's square may drift each way
    static constexpr float kBeginAt = 3;     // drift at which the next map is begun
    static constexpr int kLargestHeld = 2560;  // texels a side; larger maps are drawn every frame

    // Half the side of the frame's square (metres): 30 at 1024 texels, the same texels a metre
    // growing with the square root of the size.
    static float radius(int mapSize);
    static float texel(int mapSize) { return 2 * radius(mapSize) / float(mapSize); }
    // The slack each way in texels (a multiple of 8) and along the sun's rays in metres.
    static int slackTexels(int mapSize);
    static float depthSlack(int mapSize) { return radius(mapSize); }
    static bool holdable(int mapSize) { return mapSize > 0 && mapSize + 2 * slackTexels(mapSize) <= kLargestHeld; }
    // World to the sun's view with the eye at the origin: x right, y up, z along the rays.
    static Matrix4 sunView(Vector3 toSun);
    // The up the sun's view is turned by (the world's, unless the sun is nearly overhead).
    static Vector3 sunUp(Vector3 toSun);

    // A held map around `focus` (what the frame's square is centred on).
    static HeldShadowBox boxAround(Vector3 toSun, int mapSize, Vector3 focus);
    static HeldShadowWindow frameWindow(const HeldShadowBox& box, Vector3 focus);
    // World to clip space of the whole held map, and of the frame's map at `w` inside it: the same
    // texels and depth, so one is a window of the other.
    static Matrix4 heldViewProjection(const HeldShadowBox& box);
    static Matrix4 frameViewProjection(const HeldShadowBox& box, const HeldShadowWindow& w);
    // What the frame's shadow-map texture depth is shifted by so that the mesh programs' fixed
    // compare bias (a share of the depth range) stays the same metres over the held map's longer
    // range.
    static float depthShift(int mapSize);

    // What this frame draws of the held maps. Strips [stripFrom, stripTo) of kStrips rows each of
    // the next map at `box`, or the shown one whole; `window` is the frame's map in the shown one
    // (after this step).
    struct Step {
        bool wholeNow = false;
        int stripFrom = 0, stripTo = 0;
        bool completes = false;  // the next map is shown from this frame on
        HeldShadowBox box;
        HeldShadowWindow window;
    };
    // `drawnLastFrame`: the shadow pass ran last frame (not: a loading screen, shadows off).
    Step plan(Vector3 toSun, int mapSize, Vector3 focus, const std::vector<const StaticBatch*>& batches,
              bool drawnLastFrame);
    // Whether the shown map holds this batch (else it is drawn over the copy as it is); whether
    // the map drawn by the last step (the next one's strips, until it completes) holds it.
    bool holds(const StaticBatch& b) const { return shown_.holds(b); }
    bool drawnHolds(const StaticBatch& b, const Step& s) const {
        return s.wholeNow || s.completes ? shown_.holds(b) : next_.holds(b);
    }
    const HeldShadowBox& shownBox() const { return shown_.box; }
    void reset() { shown_ = next_ = Held{}, last_.clear(); }

private:
    // A batch by its mesh's ownership (a freed mesh's is never taken for a new one at its
    // address, and is still told apart once freed), with its members.
    struct Entry {
        std::weak_ptr<const MeshData> mesh;
        size_t members = 0;
    };
    using Entries = std::vector<Entry>;  // sorted by ownership
    static Entries entriesOf(const std::vector<const StaticBatch*>& batches);
    static bool contains(const Entries& in, const std::weak_ptr<const MeshData>& mesh);
    struct Held {
        bool valid = false;
        HeldShadowBox box;
        int nextStrip = 0;
        Entries batches;  // there when it was begun
        static Held begin(Vector3 toSun, int mapSize, Vector3 focus, const std::vector<const StaticBatch*>& current);
        bool holds(const StaticBatch& b) const { return contains(batches, b.mesh); }
        bool fits(Vector3 toSun, int mapSize, Vector3 focus) const;
    };
    Held shown_, next_;
    Entries last_;  // last frame's batches
};

}  // namespace pv
