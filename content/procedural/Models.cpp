// Named models made of primitives, each one mesh textured through the shared atlas (Atlas.h):
// "bus", "car", "wheel", "tree", "streetlight", "trafficcone", "barrier", "bench", "busstop",
// "hydrant" (also "firehydrant"), "watertank", "person", "gate", "arrow". Models stand on y = 0
// and face +z; x is the right side. Each mesh carries its atlas as its texture: the bus and car
// liveries from "paint" (a colour), "stripe" and "pattern", the others their palette preset.
#include <algorithm>
#include <cmath>
#include <memory>

#include "content/procedural/Atlas.h"
#include "content/procedural/MeshBuild.h"
#include "content/procedural/ModelLayout.h"
#include "content/procedural/Params.h"
#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

namespace pv::procedural {
namespace {

// Which parts of a model a description asks for: a whole model is one mesh, or a vehicle can be
// built as separate child objects (body, windows, doors, wheels) so wheels spin and doors open.
enum class Group { Body = 1, Windows = 2, Doors = 4, Wheels = 8 };
constexpr int kAllGroups = 15;

class Model {
  public:
    explicit Model(int groups = kAllGroups) : groups_(groups) {}
    void box(Vector3 size, Vector3 center, Slot s) { add(makeBox(size), center, {}, {1, 1, 1}, s); }
    void add(const MeshData& m, Vector3 pos, Vector3 eulerDeg, Vector3 scale, Slot s) {
        Group g = forced_ ? *forced_ : (s == Slot::Glass ? Group::Windows : Group::Body);
        if (!(groups_ & int(g))) return;
        Placement p;
        p.position = pos - origin_;
        p.rotation = Quaternion::euler(eulerDeg);
        p.scale = scale;
        p.uv = slotRect(s);
        b_.append(m, p);
    }
    // Everything added inside fn belongs to group g.
    template <class F>
    void in(Group g, F&& fn) {
        const Group* before = forced_;
        forced_ = &g;
        fn();
        forced_ = before;
    }
    // A flat rectangle (width x height) standing across z at `center`, seen from +z when `facing`
    // is 1 and from -z when it is -1: a far version's lamp or board face, where a box would be
    // twelve triangles for one a few pixels wide.
    void panel(Vector2 size, Vector3 center, float facing, Slot s) {
        MeshBuilder pb;
        const float x = size.x * 0.5f * facing, y = size.y * 0.5f;
        pb.quad({x, -y, 0}, {x, y, 0}, {-x, y, 0}, {-x, -y, 0});
        add(pb.take("panel"), center, {}, {1, 1, 1}, s);
    }
    // Parts are placed relative to this point (a single door or wheel is built about its own centre).
    void setOrigin(Vector3 o) { origin_ = o; }
    // A convex outline in the xz plane (listed clockwise seen from above) extruded from y0 to y1.
    void prism(const std::vector<Vector2>& xz, float y0, float y1, Slot s) {
        MeshBuilder pb;
        size_t n = xz.size();
        for (size_t i = 1; i + 1 < n; ++i) {
            Vector3 a{xz[0].x, y1, xz[0].y}, b{xz[i].x, y1, xz[i].y}, c{xz[i + 1].x, y1, xz[i + 1].y};
            pb.flatTriangle(a, b, c);
            pb.flatTriangle({a.x, y0, a.z}, {c.x, y0, c.z}, {b.x, y0, b.z});
        }
        for (size_t i = 0; i < n; ++i) {
            Vector2 p = xz[i], q = xz[(i + 1) % n];
            // Walking clockwise seen from above, the outside is on the left: that edge's
            // bottom-left corner is q.
            pb.quad({q.x, y0, q.y}, {q.x, y1, q.y}, {p.x, y1, p.y}, {p.x, y0, p.y});
        }
        add(pb.take("prism"), {}, {}, {1, 1, 1}, s);
    }
    // The finished mesh, drawn with `texture` unless its material brings one; `far` is its
    // cheaper version for far views, if it has one.
    MeshPtr done(Params& p, TexturePtr texture, MeshPtr far = nullptr) {
        p.finish();
        MeshData m = b_.take(p.type());
        if (m.positions.empty()) p.fail("part", "names a part this model does not have");
        m.texture = std::move(texture);
        m.far = std::move(far);
        return std::make_shared<const MeshData>(std::move(m));
    }
    // The model's palette (Textures.cpp "palette" presets are named after the models).
    MeshPtr done(Params& p, MeshPtr far = nullptr) { return done(p, palette(p), std::move(far)); }
    static TexturePtr palette(Params& p) { return Assets::texture({{"type", "palette"}, {"preset", p.type()}}); }

  private:
    MeshBuilder b_;
    int groups_;
    const Group* forced_ = nullptr;
    Vector3 origin_;
};

// The livery atlas of a bus or car: "paint" (base colour) and optional "stripe" and "pattern".
TexturePtr liveryOf(Params& p, const char* defaultBase) {
    nlohmann::json t = {{"type", "paint"}, {"base", defaultBase}};
    if (const nlohmann::json* v = p.raw("paint")) t["base"] = *v;
    if (const nlohmann::json* v = p.raw("stripe")) t["stripe"] = *v;
    if (const nlohmann::json* v = p.raw("pattern")) t["pattern"] = *v;
    try {
        return Assets::texture(t);
    } catch (const EngineError& e) {
        p.fail("paint", std::string("is bad: ") + e.what());
    }
}

// A tyre with a hub, its axle along x, centred on `at`; `far`: an eight-sided tyre and a
// six-sided hub without nuts, for a wheel a few pixels across.
void wheelParts(Model& m, Vector3 at, float r, float w, bool far = false) {
    m.in(Group::Wheels, [&] {
        m.add(makeCylinder(r, w, far ? 8 : 24, 'x'), at, {}, {1, 1, 1}, Slot::Trim);
        m.add(makeCylinder(r * 0.55f, w * 1.08f, far ? 6 : 16, 'x'), at, {}, {1, 1, 1}, Slot::Metal);
        // Five wheel nuts make the spin visible.
        for (int i = 0; i < 5 && !far; ++i) {
            float a = float(i) * 72.0f * Mathf::Deg2Rad;
            Vector3 nut{0, std::sin(a) * r * 0.3f, std::cos(a) * r * 0.3f};
            for (float side : {-1.0f, 1.0f})
                m.box({0.02f, r * 0.08f, r * 0.08f}, at + nut + Vector3{side * w * 0.55f, 0, 0}, Slot::Trim);
        }
    });
}

// --- buses: 12 m long (z), 2.5 m wide (x), standing on y = 0 (see ModelLayout.h) ---------------

void busCommon(Model& m, float len, float frontGlassTop) {
    float h = len * 0.5f;
    m.box({2.54f, 0.3f, 0.16f}, {0, 0.5f, h + 0.03f}, Slot::Trim);   // front bumper
    m.box({2.54f, 0.3f, 0.16f}, {0, 0.5f, -h - 0.03f}, Slot::Trim);  // rear bumper
    for (float x : {-0.85f, 0.85f}) m.box({0.36f, 0.18f, 0.04f}, {x, 0.8f, h + 0.01f}, Slot::Light);
    for (float x : {-1.0f, 1.0f}) m.box({0.22f, 0.45f, 0.04f}, {x, 1.05f, -h - 0.01f}, Slot::Tail);
    for (float z : {3.6f, -3.4f}) m.box({2.52f, 0.6f, 1.3f}, {0, 0.6f, z}, Slot::Trim);  // wheel arches
    m.box({1.6f, 0.24f, 0.04f}, {0, frontGlassTop + 0.17f, h + 0.02f}, Slot::Light);     // route sign
    for (float x : {-1.32f, 1.32f}) m.box({0.06f, 0.35f, 0.14f}, {x, 2.2f, h - 0.2f}, Slot::Trim);  // mirrors
    m.in(Group::Wheels, [&] {
        for (Vector3 w : layout::kBusWheels)
            wheelParts(m, w, layout::kBusWheelRadius, layout::kBusWheelWidth);
    });
}

void door(Model& m, Vector3 at, float height, float width) {
    m.in(Group::Doors, [&] {
        m.box({0.04f, height, width}, at, Slot::Glass);
        m.box({0.05f, height, 0.04f}, at + Vector3{0.005f, 0, 0}, Slot::Trim);  // the leaves' seam
        m.box({0.05f, 0.06f, width}, at + Vector3{0.005f, height * 0.5f - 0.03f, 0}, Slot::Trim);
    });
}

void pillars(Model& m, float y0, float y1, float zFrom, float zTo, int count) {
    for (int i = 0; i <= count; ++i) {
        float z = zFrom + (zTo - zFrom) * float(i) / float(count);
        m.box({2.5f, y1 - y0, 0.12f}, {0, (y0 + y1) * 0.5f, z}, Slot::Body);
    }
}

// "part": "all" (default), "body", "windows", "doors", "frontdoor", "reardoor" or "wheel".
// A single door or wheel is centred on its own origin; the others keep the bus's coordinates.
MeshPtr buildBus(const nlohmann::json& d) {
    Params p(d, "mesh");
    int variant = p.integer("variant", 0, 0, 2);
    std::string part =
        p.choice("part", "all", {"all", "body", "windows", "doors", "frontdoor", "reardoor", "wheel"});
    TexturePtr livery = liveryOf(p, "#f0b400");
    int groups = part == "all"       ? kAllGroups
                 : part == "body"    ? int(Group::Body)
                 : part == "windows" ? int(Group::Windows)
                 : part == "wheel"   ? int(Group::Wheels)
                                     : int(Group::Doors);
    Model m(groups);
    if (part == "wheel") {
        wheelParts(m, {}, layout::kBusWheelRadius, layout::kBusWheelWidth);
        return m.done(p, livery);
    }
    bool front = part != "reardoor", rear = part != "frontdoor";
    if (part == "frontdoor") m.setOrigin(layout::kBusFrontDoor);
    if (part == "reardoor") m.setOrigin(layout::kBusRearDoor);
    if (variant == 0) {  // low-floor city bus with a flat roof and an air-conditioning pod
        m.box({2.5f, 1.3f, 12}, {0, 1.0f, 0}, Slot::Livery);
        m.box({2.46f, 1.15f, 11.9f}, {0, 2.225f, 0}, Slot::Glass);
        m.box({2.5f, 0.3f, 12}, {0, 2.95f, 0}, Slot::Body);
        m.box({1.6f, 0.12f, 3.0f}, {0, 3.16f, -1.0f}, Slot::Metal);
        m.box({2.3f, 1.65f, 0.05f}, {0, 1.88f, 6.0f}, Slot::Glass);  // deep windscreen
        m.box({2.0f, 0.7f, 0.05f}, {0, 2.2f, -6.0f}, Slot::Glass);
        pillars(m, 1.65f, 2.8f, -5.2f, 3.4f, 5);
        if (front) door(m, layout::kBusFrontDoor, 2.2f, 1.2f);
        if (rear) door(m, layout::kBusRearDoor, 2.2f, 1.2f);
        busCommon(m, 12, 2.7f);
    } else if (variant == 1) {  // double-decker: two window bands, 4.3 m tall
        m.box({2.5f, 1.2f, 12}, {0, 0.95f, 0}, Slot::Livery);
        m.box({2.46f, 0.9f, 11.9f}, {0, 2.0f, 0}, Slot::Glass);
        m.box({2.5f, 0.45f, 12}, {0, 2.675f, 0}, Slot::Stripe);
        m.box({2.46f, 0.95f, 11.9f}, {0, 3.375f, 0}, Slot::Glass);
        m.box({2.5f, 0.3f, 12}, {0, 4.0f, 0}, Slot::Body);
        m.add(makeCylinder(1.25f, 11.9f, 16, 'z'), {0, 4.15f, 0}, {}, {1, 0.2f, 1},
              Slot::Body);  // curved roof
        m.box({2.3f, 1.0f, 0.05f}, {0, 2.0f, 6.0f}, Slot::Glass);
        m.box({2.3f, 0.9f, 0.05f}, {0, 3.4f, 6.0f}, Slot::Glass);
        pillars(m, 1.55f, 2.45f, -5.4f, 3.0f, 6);
        pillars(m, 2.9f, 3.85f, -5.4f, 5.4f, 7);
        if (front) door(m, layout::kBusFrontDoor + Vector3{0, -0.1f, 0}, 2.0f, 1.2f);
        if (rear) door(m, layout::kBusRearDoor + Vector3{0, -0.1f, 0}, 2.0f, 1.2f);
        busCommon(m, 12, 3.92f);
    } else {  // coach: high floor, rounded nose, tail and roof
        m.box({2.5f, 1.4f, 11.3f}, {0, 1.1f, 0}, Slot::Livery);
        m.add(makeCylinder(1.25f, 1.4f, 24), {0, 1.1f, 5.65f}, {}, {1, 1, 0.28f}, Slot::Livery);
        m.add(makeCylinder(1.25f, 1.4f, 24), {0, 1.1f, -5.65f}, {}, {1, 1, 0.2f}, Slot::Livery);
        m.box({2.46f, 1.1f, 11.3f}, {0, 2.35f, 0}, Slot::Glass);
        m.add(makeCylinder(1.23f, 1.1f, 24), {0, 2.35f, 5.65f}, {}, {1, 1, 0.3f}, Slot::Glass);
        m.add(makeCylinder(1.23f, 1.1f, 24), {0, 2.35f, -5.65f}, {}, {1, 1, 0.2f}, Slot::Glass);
        m.add(makeCylinder(1.25f, 11.3f, 24, 'z'), {0, 2.95f, 0}, {}, {1, 0.24f, 1}, Slot::Body);
        m.add(makeSphere(1.25f, 8, 24), {0, 2.95f, 5.65f}, {}, {1, 0.24f, 0.3f}, Slot::Body);
        m.add(makeSphere(1.25f, 8, 24), {0, 2.95f, -5.65f}, {}, {1, 0.24f, 0.2f}, Slot::Body);
        pillars(m, 1.8f, 2.9f, -5.0f, 4.0f, 6);
        for (float z : {-2.5f, 0.5f})
            m.box({2.52f, 0.5f, 0.03f}, {0, 0.75f, z}, Slot::Trim);  // luggage doors
        if (front) door(m, layout::kBusFrontDoor + Vector3{0, 0.05f, 0.1f}, 2.3f, 0.9f);
        busCommon(m, 12, 2.7f);
    }
    return m.done(p, livery);
}

// --- traffic cars: about 4.3 x 1.8 x 1.45 m; wheels (radius 0.33) only when "wheels" is true, or
// alone with "part": "wheel". "paint", "stripe" and "pattern" colour the livery. ----------------
MeshPtr buildCar(const nlohmann::json& d) {
    Params p(d, "mesh");
    int variant = p.integer("variant", 0, 0, 3);
    bool wheels = p.flag("wheels", false);
    bool wheelOnly = p.choice("part", "all", {"all", "wheel"}) == std::string("wheel");
    TexturePtr livery = liveryOf(p, "#c03030");
    const int groups = wheels || wheelOnly ? kAllGroups : kAllGroups & ~int(Group::Wheels);
    // `far`: the lamps are panels on the bumpers' faces and the wheels coarse (see wheelParts).
    auto shape = [&](Model& m, bool far) {
        if (wheelOnly) {
            wheelParts(m, {}, layout::kCarWheelRadius, 0.22f, far);
            return;
        }
        float len = 4.3f;
        switch (variant) {
            case 0:  // saloon
                m.box({1.8f, 0.6f, len}, {0, 0.55f, 0}, Slot::Livery);
                m.box({1.62f, 0.52f, 2.2f}, {0, 1.11f, -0.2f}, Slot::Glass);
                m.box({1.64f, 0.07f, 1.9f}, {0, 1.4f, -0.25f}, Slot::Body);
                break;
            case 1:  // hatchback
                len = 3.8f;
                m.box({1.75f, 0.6f, len}, {0, 0.55f, 0}, Slot::Livery);
                m.box({1.6f, 0.55f, 2.3f}, {0, 1.125f, -0.55f}, Slot::Glass);
                m.box({1.62f, 0.07f, 2.1f}, {0, 1.43f, -0.6f}, Slot::Body);
                break;
            case 2:  // van
                len = 4.8f;
                m.box({1.9f, 1.3f, len}, {0, 0.9f, 0}, Slot::Livery);
                m.box({1.86f, 0.55f, 1.0f}, {0, 1.5f, 1.6f}, Slot::Glass);
                m.box({1.9f, 0.2f, 4.8f}, {0, 1.9f, 0}, Slot::Body);
                break;
            default:  // pick-up with an open bed
                len = 4.9f;
                m.box({1.85f, 0.55f, len}, {0, 0.55f, 0}, Slot::Livery);
                m.box({1.7f, 0.6f, 1.5f}, {0, 1.12f, 0.9f}, Slot::Glass);
                m.box({1.72f, 0.07f, 1.4f}, {0, 1.45f, 0.9f}, Slot::Body);
                for (float x : {-0.89f, 0.89f}) m.box({0.07f, 0.3f, 2.3f}, {x, 0.97f, -1.2f}, Slot::Body);
                m.box({1.85f, 0.3f, 0.07f}, {0, 0.97f, -len * 0.5f + 0.04f}, Slot::Body);
                break;
        }
        float h = len * 0.5f;
        m.box({1.84f, 0.2f, 0.12f}, {0, 0.35f, h}, Slot::Trim);
        m.box({1.84f, 0.2f, 0.12f}, {0, 0.35f, -h}, Slot::Trim);
        for (float x : {-0.6f, 0.6f}) {
            if (far) {
                m.panel({0.3f, 0.12f}, {x, 0.7f, h + 0.03f}, 1, Slot::Light);
                m.panel({0.3f, 0.12f}, {x, 0.7f, -h - 0.03f}, -1, Slot::Tail);
                continue;
            }
            m.box({0.3f, 0.12f, 0.04f}, {x, 0.7f, h + 0.01f}, Slot::Light);
            m.box({0.3f, 0.12f, 0.04f}, {x, 0.7f, -h - 0.01f}, Slot::Tail);
        }
        m.in(Group::Wheels, [&] {
            for (float x : {-0.8f, 0.8f})
                for (float z : {h - 0.85f, -h + 0.85f})
                    wheelParts(m, {x, layout::kCarWheelRadius, z}, layout::kCarWheelRadius, 0.22f, far);
        });
    };
    Model near(groups), far(groups);
    shape(near, false);
    shape(far, true);
    return near.done(p, livery, far.done(p, livery));
}

MeshPtr buildWheel(const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, 0.05f, 5);
    float w = p.number("width", 0.3f, 0.02f, 5);
    Model near, far;
    wheelParts(near, {}, r, w);
    wheelParts(far, {}, r, w, true);
    return near.done(p, far.done(p));
}

MeshPtr buildTree(const nlohmann::json& d) {
    Params p(d, "mesh");
    int variant = p.integer("variant", 0, 0, 1);
    float h = p.number("height", 5.0f, 1.0f, 50.0f);
    // Round parts in `detail` of their segments: 1 near, about half far away.
    auto shape = [&](Model& m, float detail) {
        auto n = [&](int segments) { return std::max(3, int(std::lround(float(segments) * detail))); };
        float trunk = h * 0.4f;
        m.add(makeCylinder(h * 0.035f, trunk, n(10)), {0, trunk * 0.5f, 0}, {}, {1, 1, 1}, Slot::Trim);
        if (variant == 0) {  // conifer: two stacked cones
            m.add(makeCone(h * 0.26f, h * 0.45f, n(12)), {0, trunk * 0.75f + h * 0.225f, 0}, {}, {1, 1, 1},
                  Slot::Body);
            m.add(makeCone(h * 0.19f, h * 0.4f, n(12)), {0, h - h * 0.2f, 0}, {}, {1, 1, 1}, Slot::Body);
        } else {  // broadleaf: a crown of spheres
            float r = h * 0.3f;
            m.add(makeSphere(r, n(8), n(12)), {0, h - r, 0}, {}, {1, 1, 1}, Slot::Body);
            m.add(makeSphere(r * 0.7f, n(6), n(10)), {r * 0.6f, h - r * 1.35f, r * 0.2f}, {}, {1, 1, 1}, Slot::Body);
            m.add(makeSphere(r * 0.65f, n(6), n(10)), {-r * 0.5f, h - r * 1.3f, -r * 0.3f}, {}, {1, 1, 1},
                  Slot::Body);
        }
    };
    Model near, far;
    shape(near, 1.0f);
    shape(far, 0.5f);
    return near.done(p, far.done(p));
}

MeshPtr buildStreetlight(const nlohmann::json& d) {
    Params p(d, "mesh");
    float h = p.number("height", 6.0f, 2.0f, 30.0f);
    auto shape = [&](Model& m, int segments) {  // 12 near, 6 far away
        m.add(makeCylinder(0.18f, 0.4f, segments), {0, 0.2f, 0}, {}, {1, 1, 1}, Slot::Trim);
        m.add(makeCylinder(0.08f, h, segments), {0, h * 0.5f, 0}, {}, {1, 1, 1}, Slot::Metal);
        m.box({0.08f, 0.08f, 1.4f}, {0, h - 0.05f, 0.7f}, Slot::Metal);  // arm over the road (+z)
        m.box({0.3f, 0.12f, 0.6f}, {0, h - 0.1f, 1.4f}, Slot::Trim);
        m.box({0.24f, 0.03f, 0.5f}, {0, h - 0.175f, 1.4f}, Slot::Light);
    };
    Model near, far;
    shape(near, 12);
    shape(far, 6);
    return near.done(p, far.done(p));
}

MeshPtr buildTrafficCone(const nlohmann::json& d) {
    Params p(d, "mesh");
    Model m;
    m.box({0.42f, 0.04f, 0.42f}, {0, 0.02f, 0}, Slot::Trim);
    m.add(makeCone(0.17f, 0.7f, 16), {0, 0.39f, 0}, {}, {1, 1, 1}, Slot::Body);
    // Reflective bands hug the cone: radius at height y is 0.17 * (1 - (y - 0.04) / 0.7).
    for (float y : {0.3f, 0.5f}) {
        float r = 0.17f * (1.0f - (y - 0.04f) / 0.7f) + 0.006f;
        m.add(makeCylinder(r, 0.07f, 16), {0, y, 0}, {}, {1, 1, 1}, Slot::Light);
    }
    return m.done(p);
}

MeshPtr buildBarrier(const nlohmann::json& d) {
    Params p(d, "mesh");
    float len = p.number("length", 2.0f, 0.5f, 20.0f);
    // `far`: the board's stripes are its two faces only (its 5 cm edges are under a pixel there).
    auto shape = [&](Model& m, bool far) {
        for (float x : {-len * 0.5f + 0.1f, len * 0.5f - 0.1f}) {
            m.box({0.08f, 1.0f, 0.08f}, {x, 0.5f, 0}, Slot::Metal);
            m.box({0.1f, 0.04f, 0.6f}, {x, 0.02f, 0}, Slot::Metal);  // feet
        }
        int stripes = std::max(3, int(len / 0.4f) | 1);
        float w = len / float(stripes);
        for (int i = 0; i < stripes; ++i) {  // red and white board
            const Vector3 at{-len * 0.5f + w * (float(i) + 0.5f), 0.85f, 0};
            const Slot s = i % 2 ? Slot::Light : Slot::Tail;
            if (!far) {
                m.box({w, 0.25f, 0.05f}, at, s);
                continue;
            }
            for (float side : {-1.0f, 1.0f}) m.panel({w, 0.25f}, at + Vector3{0, 0, side * 0.025f}, side, s);
        }
    };
    Model near, far;
    shape(near, false);
    shape(far, true);
    return near.done(p, far.done(p));
}

void benchParts(Model& m, float zOffset) {
    for (float x : {-0.8f, 0.8f}) m.box({0.06f, 0.45f, 0.45f}, {x, 0.225f, zOffset}, Slot::Metal);
    for (int i = 0; i < 3; ++i)
        m.box({1.8f, 0.04f, 0.12f}, {0, 0.46f, zOffset - 0.15f + 0.15f * float(i)}, Slot::Body);
    for (int i = 0; i < 2; ++i)
        m.box({1.8f, 0.1f, 0.04f}, {0, 0.62f + 0.14f * float(i), zOffset - 0.22f}, Slot::Body);
    for (float x : {-0.8f, 0.8f}) m.box({0.05f, 0.4f, 0.04f}, {x, 0.68f, zOffset - 0.25f}, Slot::Metal);
}

MeshPtr buildBench(const nlohmann::json& d) {
    Params p(d, "mesh");
    Model m;
    benchParts(m, 0);
    return m.done(p);
}

MeshPtr buildBusStop(const nlohmann::json& d) {
    Params p(d, "mesh");
    Model m;
    for (float x : {-1.9f, 1.9f})
        for (float z : {-0.7f, 0.6f}) m.box({0.08f, 2.5f, 0.08f}, {x, 1.25f, z}, Slot::Metal);
    m.box({4.2f, 0.12f, 1.8f}, {0, 2.56f, 0}, Slot::Body);       // roof
    m.box({3.8f, 2.0f, 0.03f}, {0, 1.2f, -0.72f}, Slot::Glass);  // back pane
    m.box({0.03f, 2.0f, 1.2f}, {-1.9f, 1.2f, -0.05f}, Slot::Glass);
    benchParts(m, -0.35f);
    m.box({0.06f, 3.0f, 0.06f}, {2.3f, 1.5f, 0.7f}, Slot::Metal);  // stop sign pole
    m.box({0.05f, 0.5f, 0.5f}, {2.3f, 2.8f, 0.7f}, Slot::Accent);
    return m.done(p);
}

MeshPtr buildHydrant(const nlohmann::json& d) {
    Params p(d, "mesh");
    Model m;
    m.add(makeCylinder(0.2f, 0.08f, 16), {0, 0.04f, 0}, {}, {1, 1, 1}, Slot::Body);
    m.add(makeCylinder(0.14f, 0.6f, 16), {0, 0.38f, 0}, {}, {1, 1, 1}, Slot::Body);
    m.add(makeSphere(0.14f, 6, 16), {0, 0.68f, 0}, {}, {1, 1, 1}, Slot::Body);
    m.add(makeCylinder(0.03f, 0.06f, 8), {0, 0.84f, 0}, {}, {1, 1, 1}, Slot::Metal);
    m.add(makeCylinder(0.05f, 0.44f, 12, 'x'), {0, 0.5f, 0}, {}, {1, 1, 1}, Slot::Metal);
    m.add(makeCylinder(0.06f, 0.1f, 12, 'z'), {0, 0.45f, 0.16f}, {}, {1, 1, 1}, Slot::Metal);
    return m.done(p);
}

MeshPtr buildPerson(const nlohmann::json& d) {
    Params p(d, "mesh");
    // Far away: legs down to the ground without shoes, arms down to the hands' ends without
    // hands, no neck, a box for a head.
    Model far;
    for (float x : {-0.1f, 0.1f}) far.box({0.14f, 0.9f, 0.16f}, {x, 0.45f, 0}, Slot::Trim);
    far.box({0.42f, 0.62f, 0.24f}, {0, 1.2f, 0}, Slot::Body);
    for (float x : {-0.27f, 0.27f}) far.box({0.11f, 0.68f, 0.13f}, {x, 1.15f, 0}, Slot::Body);
    far.box({0.2f, 0.25f, 0.2f}, {0, 1.68f, 0}, Slot::Accent);  // about the round head's area
    far.box({0.23f, 0.06f, 0.23f}, {0, 1.79f, -0.01f}, Slot::Stripe);
    Model m;
    for (float x : {-0.1f, 0.1f}) {
        m.box({0.14f, 0.86f, 0.16f}, {x, 0.47f, 0}, Slot::Trim);       // legs
        m.box({0.14f, 0.06f, 0.26f}, {x, 0.03f, 0.04f}, Slot::Metal);  // shoes
    }
    m.box({0.42f, 0.62f, 0.24f}, {0, 1.2f, 0}, Slot::Body);  // torso
    for (float x : {-0.27f, 0.27f}) {
        m.box({0.11f, 0.58f, 0.13f}, {x, 1.2f, 0}, Slot::Body);   // arms
        m.box({0.09f, 0.1f, 0.1f}, {x, 0.86f, 0}, Slot::Accent);  // hands
    }
    m.add(makeCylinder(0.05f, 0.08f, 8), {0, 1.55f, 0}, {}, {1, 1, 1}, Slot::Accent);
    m.add(makeCapsule(0.11f, 0.25f, 8, 12), {0, 1.68f, 0}, {}, {1, 1, 1}, Slot::Accent);  // head
    m.box({0.23f, 0.06f, 0.23f}, {0, 1.79f, -0.01f}, Slot::Stripe);                       // hair
    return m.done(p, far.done(p));
}

MeshPtr buildGate(const nlohmann::json& d) {
    Params p(d, "mesh");
    float w = p.number("width", 8.0f, 1.0f, 50.0f);
    float h = p.number("height", 4.5f, 1.0f, 30.0f);
    Model m;
    for (float x : {-w * 0.5f, w * 0.5f}) m.box({0.4f, h, 0.4f}, {x, h * 0.5f, 0}, Slot::Body);
    m.box({w + 0.4f, 0.6f, 0.4f}, {0, h + 0.3f, 0}, Slot::Stripe);
    m.box({w * 0.5f, 0.4f, 0.05f}, {0, h + 0.3f, 0.22f}, Slot::Light);  // sign on the approach side
    return m.done(p);
}

MeshPtr buildArrow(const nlohmann::json& d) {
    Params p(d, "mesh");
    float len = p.number("length", 2.0f, 0.1f, 50.0f);
    Model m;
    float w = len * 0.25f, t = len * 0.08f;
    m.prism({{-w * 0.45f, -len * 0.5f},
             {-w * 0.45f, len * 0.1f},
             {w * 0.45f, len * 0.1f},
             {w * 0.45f, -len * 0.5f}},
            0, t, Slot::Accent);
    m.prism({{-w, len * 0.1f}, {0, len * 0.5f}, {w, len * 0.1f}}, 0, t, Slot::Accent);
    return m.done(p);
}

// A water tower: a tank on four legs with a conical roof and a ladder.
MeshPtr buildWaterTank(const nlohmann::json& d) {
    Params p(d, "mesh");
    float h = p.number("height", 8.0f, 2.0f, 60.0f);
    float r = p.number("radius", 2.0f, 0.3f, 20.0f);
    Model m;
    float legTop = h * 0.55f, tankH = h * 0.35f;
    for (float x : {-r * 0.7f, r * 0.7f})
        for (float z : {-r * 0.7f, r * 0.7f}) m.box({0.2f, legTop, 0.2f}, {x, legTop * 0.5f, z}, Slot::Metal);
    for (float y : {legTop * 0.35f, legTop * 0.7f}) {  // cross braces
        m.box({r * 1.4f, 0.08f, 0.08f}, {0, y, -r * 0.7f}, Slot::Metal);
        m.box({r * 1.4f, 0.08f, 0.08f}, {0, y, r * 0.7f}, Slot::Metal);
        m.box({0.08f, 0.08f, r * 1.4f}, {-r * 0.7f, y, 0}, Slot::Metal);
        m.box({0.08f, 0.08f, r * 1.4f}, {r * 0.7f, y, 0}, Slot::Metal);
    }
    m.add(makeCylinder(r, tankH, 24), {0, legTop + tankH * 0.5f, 0}, {}, {1, 1, 1}, Slot::Body);
    m.add(makeCylinder(r * 1.02f, 0.15f, 24), {0, legTop + tankH * 0.3f, 0}, {}, {1, 1, 1}, Slot::Stripe);
    m.add(makeCone(r * 1.08f, h - legTop - tankH, 24), {0, legTop + tankH + (h - legTop - tankH) * 0.5f, 0},
          {}, {1, 1, 1}, Slot::Accent);
    for (float x : {-0.2f, 0.2f})
        m.box({0.05f, legTop + tankH, 0.05f}, {x, (legTop + tankH) * 0.5f, r + 0.15f}, Slot::Trim);
    for (float y = 0.4f; y < legTop + tankH; y += 0.4f)
        m.box({0.4f, 0.04f, 0.04f}, {0, y, r + 0.15f}, Slot::Trim);
    return m.done(p);
}

const bool regs[] = {
    Assets::registerMesh("bus", buildBus),
    Assets::registerMesh("car", buildCar),
    Assets::registerMesh("wheel", buildWheel),
    Assets::registerMesh("tree", buildTree),
    Assets::registerMesh("streetlight", buildStreetlight),
    Assets::registerMesh("trafficcone", buildTrafficCone),
    Assets::registerMesh("barrier", buildBarrier),
    Assets::registerMesh("bench", buildBench),
    Assets::registerMesh("busstop", buildBusStop),
    Assets::registerMesh("hydrant", buildHydrant),
    Assets::registerMesh("firehydrant", buildHydrant),
    Assets::registerMesh("watertank", buildWaterTank),
    Assets::registerMesh("person", buildPerson),
    Assets::registerMesh("gate", buildGate),
    Assets::registerMesh("arrow", buildArrow),
};

}  // namespace
}  // namespace pv::procedural
