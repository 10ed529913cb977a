#include "app/player/HeldShadow.h"

#include <algorithm>
#include <cmath>

#include "app/player/CameraMath.h"

namespace pv {

namespace {
// The frame's square reaches this far along the sun's rays each way from its focus (the depth
// range is 0.1 .. 6 radii from an eye 3 radii up the rays).
float reach(int mapSize) { return 3 * HeldShadow::radius(mapSize); }
float depthFar(int mapSize) { return 2 * reach(mapSize) + 2 * HeldShadow::depthSlack(mapSize); }
constexpr float kNear = 0.1f;
constexpr float kCompareBias = 0.0015f;  // the mesh programs' (GlShaders.h), of the depth range
}  // namespace

float HeldShadow::radius(int mapSize) { return 30.0f * std::sqrt(float(mapSize) / 1024.0f); }

int HeldShadow::slackTexels(int mapSize) {
    if (mapSize <= 0) return 0;
    return int(std::ceil(kSlack / texel(mapSize) / 8)) * 8;
}

Vector3 HeldShadow::sunUp(Vector3 toSun) {
    return std::fabs(toSun.y) > 0.95f ? Vector3::forward() : Vector3::up();
}

Matrix4 HeldShadow::sunView(Vector3 toSun) { return viewMatrix({0, 0, 0}, -toSun, sunUp(toSun)); }

HeldShadowBox HeldShadow::boxAround(Vector3 toSun, int mapSize, Vector3 focus) {
    HeldShadowBox b;
    b.toSun = toSun;
    b.mapSize = mapSize;
    b.texels = mapSize + 2 * slackTexels(mapSize);
    const Vector3 s = sunView(toSun).multiplyPoint(focus);
    const float t = texel(mapSize);
    b.centerX = std::round(s.x / t) * t;
    b.centerY = std::round(s.y / t) * t;
    b.centerZ = s.z;
    return b;
}

HeldShadowWindow HeldShadow::frameWindow(const HeldShadowBox& box, Vector3 focus) {
    HeldShadowWindow w;
    if (box.mapSize <= 0) return w;
    const Vector3 s = sunView(box.toSun).multiplyPoint(focus);
    const float t = texel(box.mapSize);
    const int slack = (box.texels - box.mapSize) / 2;
    const long ox = std::lround((s.x - box.centerX) / t), oy = std::lround((s.y - box.centerY) / t);
    w.drift = float(std::max(std::labs(ox), std::labs(oy))) * t;
    w.depthDrift = std::fabs(s.z - box.centerZ);
    w.inside = std::labs(ox) <= slack && std::labs(oy) <= slack && w.depthDrift <= depthSlack(box.mapSize);
    w.x = slack + int(std::clamp(ox, -long(slack), long(slack)));
    w.y = slack + int(std::clamp(oy, -long(slack), long(slack)));
    return w;
}

namespace {
// An orthographic view of the sun's of `half` metres each way around (x, y) of its view, its
// depth from an eye `reach + slack` up the rays from z.
Matrix4 sunBox(const HeldShadowBox& box, float x, float y, float half) {
    const Matrix4 v = HeldShadow::sunView(box.toSun);
    const Vector3 right{v.m[0], v.m[4], v.m[8]}, up{v.m[1], v.m[5], v.m[9]}, along{v.m[2], v.m[6], v.m[10]};
    const float back = reach(box.mapSize) + HeldShadow::depthSlack(box.mapSize);
    const Vector3 eye = right * x + up * y + along * (box.centerZ - back);
    return orthographic(half, half, kNear, depthFar(box.mapSize)) * viewMatrix(eye, along, HeldShadow::sunUp(box.toSun));
}
}  // namespace

Matrix4 HeldShadow::heldViewProjection(const HeldShadowBox& box) {
    return sunBox(box, box.centerX, box.centerY, 0.5f * float(box.texels) * texel(box.mapSize));
}

Matrix4 HeldShadow::frameViewProjection(const HeldShadowBox& box, const HeldShadowWindow& w) {
    const float t = texel(box.mapSize);
    const int slack = (box.texels - box.mapSize) / 2;
    return sunBox(box, box.centerX + float(w.x - slack) * t, box.centerY + float(w.y - slack) * t,
                  0.5f * float(box.mapSize) * t);
}

float HeldShadow::depthShift(int mapSize) {
    const float direct = 2 * reach(mapSize) - kNear, held = depthFar(mapSize) - kNear;
    return kCompareBias * (1 - direct / held);
}

HeldShadow::Held HeldShadow::Held::begin(Vector3 toSun, int mapSize, Vector3 focus,
                                         const std::vector<const StaticBatch*>& current) {
    Held h;
    h.valid = true;
    h.box = boxAround(toSun, mapSize, focus);
    for (const StaticBatch* b : current) {
        h.batches.emplace_back(b->mesh.get(), b->mesh);
        h.members += b->members;
    }
    std::sort(h.batches.begin(), h.batches.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return h;
}

bool HeldShadow::Held::holds(const StaticBatch& b) const {
    auto it = std::lower_bound(batches.begin(), batches.end(), b.mesh.get(),
                               [](const auto& e, const MeshData* m) { return e.first < m; });
    return it != batches.end() && it->first == b.mesh.get() && !it->second.expired();
}

bool HeldShadow::Held::fits(Vector3 toSun, int mapSize, Vector3 focus) const {
    return valid && box.toSun == toSun && box.mapSize == mapSize && frameWindow(box, focus).inside;
}

HeldShadow::Step HeldShadow::plan(Vector3 toSun, int mapSize, Vector3 focus,
                                  const std::vector<const StaticBatch*>& batches, bool drawnLastFrame) {
    Step s;
    // The batches against the shown map: those it holds that are still drawn, and the members of
    // those it holds that are gone against those of the batches it does not hold. A batch is
    // rebuilt whenever a member joins or leaves it: a join leaves the rebuilt batch with more
    // members than the one gone (drawn over the held map, which had the rest: right), a leave with
    // fewer (the held map still shows the leaver's shadow where it stood: drawn again at once).
    size_t held = 0, heldMembers = 0, newMembers = 0, nextHeld = 0;
    for (const StaticBatch* b : batches) {
        if (shown_.holds(*b)) {
            ++held;
            heldMembers += b->members;
        } else {
            newMembers += b->members;
        }
        nextHeld += next_.holds(*b);
    }
    const size_t goneMembers = shown_.members - std::min(shown_.members, heldMembers);
    const bool memberLeft = held < shown_.batches.size() && goneMembers > newMembers;
    const bool otherScene = !shown_.batches.empty() && held == 0;
    // The next map begun before a batch it holds went may miss a leaver's move: begun again.
    if (next_.valid && nextHeld < next_.batches.size()) next_ = Held{};
    if (next_.valid && !next_.fits(toSun, mapSize, focus)) next_ = Held{};
    if (!drawnLastFrame || memberLeft || otherScene || !shown_.fits(toSun, mapSize, focus)) {
        if (drawnLastFrame && !memberLeft && !otherScene && next_.valid) {
            // Moved faster than the margin: the rest of the next map now.
            s.stripFrom = next_.nextStrip;
            s.stripTo = kStrips;
            s.completes = true;
            s.box = next_.box;
            shown_ = std::move(next_);
        } else {
            shown_ = Held::begin(toSun, mapSize, focus, batches);
            s.wholeNow = true;
            s.box = shown_.box;
        }
        next_ = Held{};
        s.window = frameWindow(shown_.box, focus);
        return s;
    }
    const HeldShadowWindow w = frameWindow(shown_.box, focus);
    const bool stale = held != batches.size() || held != shown_.batches.size() || w.drift > kBeginAt ||
                       w.depthDrift > 0.5f * depthSlack(mapSize);
    if (!next_.valid && stale) next_ = Held::begin(toSun, mapSize, focus, batches);
    if (next_.valid) {
        s.stripFrom = next_.nextStrip++;
        s.stripTo = s.stripFrom + 1;
        s.box = next_.box;
        if (next_.nextStrip == kStrips) {
            s.completes = true;
            shown_ = std::move(next_);
            next_ = Held{};
        }
    }
    s.window = frameWindow(shown_.box, focus);
    return s;
}

}  // namespace pv
