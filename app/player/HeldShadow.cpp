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

HeldShadow::Entries HeldShadow::entriesOf(const std::vector<const StaticBatch*>& batches) {
    Entries e;
    e.reserve(batches.size());
    for (const StaticBatch* b : batches) e.push_back({b->mesh, b->members});
    std::sort(e.begin(), e.end(), [](const Entry& x, const Entry& y) { return x.mesh.owner_before(y.mesh); });
    return e;
}

bool HeldShadow::contains(const Entries& in, const std::weak_ptr<const MeshData>& mesh) {
    auto it = std::lower_bound(in.begin(), in.end(), mesh,
                               [](const Entry& e, const std::weak_ptr<const MeshData>& m) { return e.mesh.owner_before(m); });
    return it != in.end() && !mesh.owner_before(it->mesh);
}

HeldShadow::Held HeldShadow::Held::begin(Vector3 toSun, int mapSize, Vector3 focus,
                                         const std::vector<const StaticBatch*>& current) {
    Held h;
    h.valid = true;
    h.box = boxAround(toSun, mapSize, focus);
    h.batches = entriesOf(current);
    return h;
}

bool HeldShadow::Held::fits(Vector3 toSun, int mapSize, Vector3 focus) const {
    return valid && box.toSun == toSun && box.mapSize == mapSize && frameWindow(box, focus).inside;
}

HeldShadow::Step HeldShadow::plan(Vector3 toSun, int mapSize, Vector3 focus,
                                  const std::vector<const StaticBatch*>& batches, bool drawnLastFrame) {
    Step s;
    // This frame's batches against last frame's. A batch is rebuilt whenever a member joins or
    // leaves it: a join brings a batch of more members than the one gone (drawn over the held
    // map, which has the rest: right), a leave one of fewer (the held map would still show the
    // leaver's shadow where it stood). Fewer members than went out of a held map: drawn again.
    Entries now = entriesOf(batches);
    size_t added = 0, goneShown = 0, goneNext = 0;
    for (const Entry& e : now)
        if (!contains(last_, e.mesh)) added += e.members;
    for (const Entry& e : last_) {
        if (contains(now, e.mesh)) continue;
        if (contains(shown_.batches, e.mesh)) goneShown += e.members;
        if (contains(next_.batches, e.mesh)) goneNext += e.members;
    }
    last_ = std::move(now);
    const bool memberLeft = goneShown > added;
    size_t held = 0;
    for (const StaticBatch* b : batches) held += shown_.holds(*b);
    const bool otherScene = !shown_.batches.empty() && held == 0;
    if (next_.valid && (goneNext > added || !next_.fits(toSun, mapSize, focus))) next_ = Held{};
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
