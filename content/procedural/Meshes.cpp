// Mesh types built from primitives: "box", "cylinder", "sphere", "capsule", "plane", "cone", "ramp",
// "torus", and "group", which merges placed parts into one mesh.
#include <algorithm>
#include <cmath>
#include <memory>

#include "content/procedural/MeshBuild.h"
#include "content/procedural/Params.h"
#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

namespace pv::procedural {
namespace {

// The error messages below repeat these two numbers as text, so change them together.
constexpr float kMaxLength = 10000.0f;
constexpr float kMinLength = 0.001f;

// Last step of each builder, after its final read from p. The primitive's own name gives way to
// the requested type and the mesh becomes const, so far must be set before this.
MeshPtr finish(MeshData m, Params& p) {
    p.finish();
    m.name = p.type();
    m.computeBounds();
    return std::make_shared<const MeshData>(std::move(m));
}

// A round primitive of `segments` around (16 or more) gets a far version in half of them and half
// its rings: a 28-sided coin 90 m away is a dozen pixels across. `make(segments, rings)` builds it.
template <class Make>
MeshPtr roundWithFar(Params& p, int segments, int rings, Make&& make) {
    MeshData m = make(segments, rings);
    if (segments >= 16) {
        // The default sphere, 24 segments and 12 rings, gets a far version of 12 and 6. At least 2
        // rings are kept, since a sphere with 1 would be just its two poles and have no area.
        MeshData far = make(segments / 2, std::max(2, rings / 2));
        far.name = p.type();
        far.computeBounds();
        m.far = std::make_shared<const MeshData>(std::move(far));
    }
    return finish(std::move(m), p);
}

Vector3 positiveSize(Params& p, const char* key, Vector3 def) {
    Vector3 s = p.vec3(key, def);
    if (s.x < kMinLength || s.y < kMinLength || s.z < kMinLength || s.x > kMaxLength || s.y > kMaxLength ||
        s.z > kMaxLength)
        p.fail(key, "needs each size between 0.001 and 10000");
    return s;
}

// The constant exists for its initializer, which registers the type at start-up without a call
// from elsewhere; the other types do the same.
const bool regBox = Assets::registerMesh("box", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    Vector3 size = positiveSize(p, "size", {1, 1, 1});
    Vector3 center = p.vec3("center", {});
    return finish(makeBox(size, center), p);
});

const bool regCylinder = Assets::registerMesh("cylinder", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, kMinLength, kMaxLength);
    float h = p.number("height", 1.0f, kMinLength, kMaxLength);
    int seg = p.integer("segments", 24, 3, 256);
    std::string axis = p.choice("axis", "y", {"x", "y", "z"});
    // A cylinder has no rings to choose, so 0 goes in and the lambda ignores its second argument.
    return roundWithFar(p, seg, 0, [&](int n, int) { return makeCylinder(r, h, n, axis[0]); });
});

const bool regSphere = Assets::registerMesh("sphere", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, kMinLength, kMaxLength);
    int rings = p.integer("rings", 12, 2, 128);
    int seg = p.integer("segments", 24, 3, 256);
    // makeSphere takes rings before segments, the reverse of what roundWithFar passes; both are
    // int, so a mix-up would still compile.
    return roundWithFar(p, seg, rings, [&](int n, int k) { return makeSphere(r, k, n); });
});

const bool regCapsule = Assets::registerMesh("capsule", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, kMinLength, kMaxLength);
    float h = p.number("height", 2.0f, kMinLength, kMaxLength);
    // The defaults count too: a radius of 1.5 given alone fails against the default height of 2.
    if (h < 2 * r) p.fail("height", "must be at least twice the radius");
    int rings = p.integer("rings", 12, 2, 128);
    int seg = p.integer("segments", 24, 3, 256);
    return roundWithFar(p, seg, rings, [&](int n, int k) { return makeCapsule(r, h, k, n); });
});

const bool regPlane = Assets::registerMesh("plane", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    Vector2 size = p.vec2("size", {10, 10});
    if (size.x < kMinLength || size.y < kMinLength || size.x > kMaxLength || size.y > kMaxLength)
        p.fail("size", "needs each size between 0.001 and 10000");
    Vector2 uv = p.vec2("uvScale", {1, 1}, true);
    // Written as a negated test so that NaN, which fails each comparison, is refused as well.
    if (!(uv.x > 0 && uv.y > 0 && uv.x <= 10000 && uv.y <= 10000)) p.fail("uvScale", "must be above 0");
    return finish(makePlane(size, uv), p);
});

const bool regCone = Assets::registerMesh("cone", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, kMinLength, kMaxLength);
    float h = p.number("height", 1.0f, kMinLength, kMaxLength);
    int seg = p.integer("segments", 24, 3, 256);
    return roundWithFar(p, seg, 0, [&](int n, int) { return makeCone(r, h, n); });
});

const bool regRamp = Assets::registerMesh("ramp", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    return finish(makeRamp(positiveSize(p, "size", {4, 1, 6})), p);
});

const bool regTorus = Assets::registerMesh("torus", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    float r = p.number("radius", 0.5f, kMinLength, kMaxLength);
    float t = p.number("tube", 0.15f, kMinLength, kMaxLength);
    if (t >= r) p.fail("tube", "must be smaller than the radius");
    int rings = p.integer("rings", 12, 3, 128);
    int seg = p.integer("segments", 24, 3, 256);
    // Calls finish directly, so a torus has no far version and goes at full detail into a group's
    // far mesh.
    return finish(makeTorus(r, t, rings, seg), p);
});

// Merges the parts into two meshes side by side, one from the full parts and one from their far
// versions, with the same placements. A part's mesh may itself be a group, whose far version then
// carries through.
const bool regGroup = Assets::registerMesh("group", [](const nlohmann::json& d) {
    Params p(d, "mesh");
    const nlohmann::json* parts = p.raw("parts");
    if (!parts || !parts->is_array() || parts->empty()) p.fail("parts", "must be a non-empty list of parts");
    MeshBuilder b, far;  // far: each part's far version where it has one
    bool anyFar = false;
    for (size_t i = 0; i < parts->size(); ++i) {
        const nlohmann::json& part = (*parts)[i];
        std::string where = "parts[" + std::to_string(i) + "]";
        Params q(part, "mesh", p.type(), where);
        const nlohmann::json* mesh = q.raw("mesh");
        if (!mesh) q.fail("mesh", "is missing");
        Placement pl;
        pl.position = q.vec3("position", {});
        pl.rotation = Quaternion::euler(q.vec3("rotation", {}));
        pl.scale = q.vec3("scale", {1, 1, 1}, true);
        // append divides by the scale, so 0 is refused, and so is a tiny product: 0.0005 on each
        // axis gives 1.25e-10. fabs lets negative scales through, for mirrored parts.
        if (std::fabs(pl.scale.x * pl.scale.y * pl.scale.z) < 1e-9f) q.fail("scale", "must not be 0");
        if (const nlohmann::json* r = q.raw("uvRect")) {
            bool ok = r->is_array() && r->size() == 4;
            // Testing ok first keeps the loop from indexing a value that isn't a list of four.
            for (size_t k = 0; ok && k < 4; ++k) ok = (*r)[k].is_number();
            if (!ok) q.fail("uvRect", "must be [u0, v0, u1, v1] (got " + r->dump() + ")");
            pl.uv = {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>(), (*r)[3].get<float>()};
        }
        q.finish();
        MeshPtr sub;
        try {
            sub = Assets::mesh(*mesh);
        } catch (const EngineError& e) {
            // Passes the inner error's text on through q, which was given this part's place in the
            // list.
            q.fail("mesh", std::string("is bad: ") + e.what());
        }
        b.append(*sub, pl);
        // A part with no far version goes in whole, or it would be missing from the distant model.
        far.append(sub->far ? *sub->far : *sub, pl);
        anyFar = anyFar || sub->far;
    }
    MeshData m = b.take("group");
    // If no part has a far version, far only repeats b, so it is dropped.
    if (anyFar) {
        m.far = std::make_shared<const MeshData>(far.take("group"));
    }
    return finish(std::move(m), p);
});

}  // namespace
}  // namespace pv::procedural
