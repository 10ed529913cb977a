/*
 * Builds triangle meshes by growing matching lists of positions, normals and uvs plus an index
 * list, held in one MeshData until take moves it out. The make functions either place flat quads,
 * which own their corners and so get hard edges, or describe a profile that lathe spins about y.
 * New faces pass through triangle, which reads the stored positions, so vertices must be added
 * before the indices that name them; append instead copies finished meshes in.
 */
#include "content/procedural/MeshBuild.h"

#include <cmath>

namespace pv::procedural {

uint32_t MeshBuilder::vertex(Vector3 p, Vector3 n, Vector2 uv) {
    m_.positions.push_back(p);
    m_.normals.push_back(n);
    m_.uvs.push_back(uv);
    return uint32_t(m_.positions.size() - 1);
}

// The cross product's length is twice the area, and the limit on its square is absolute, whatever
// the size of the model. Only the indices are skipped; the vertices stay, so the callers' index
// arithmetic still holds.
void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& P = m_.positions;
    Vector3 n = Vector3::cross(P[b] - P[a], P[c] - P[a]);
    if (n.sqrMagnitude() < 1e-16f) return;
    m_.indices.insert(m_.indices.end(), {a, b, c});
}

void MeshBuilder::flatTriangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
    Vector3 n = Vector3::cross(b - a, c - a).normalized();
    uint32_t i = vertex(a, n, ua);
    vertex(b, n, ub);
    vertex(c, n, uc);
    triangle(i, i + 1, i + 2);
}

void MeshBuilder::quad(Vector3 bl, Vector3 tl, Vector3 tr, Vector3 br, Vector2 uv0, Vector2 uv1) {
    Vector3 n = Vector3::cross(tl - bl, tr - bl).normalized();
    // When bl, tl and tr lie on one line, for example with tl equal to tr, the first half gives no
    // normal, so the other half supplies it.
    if (n.sqrMagnitude() == 0) n = Vector3::cross(tr - bl, br - bl).normalized();
    uint32_t i = vertex(bl, n, {uv0.x, uv0.y});
    vertex(tl, n, {uv0.x, uv1.y});
    vertex(tr, n, {uv1.x, uv1.y});
    vertex(br, n, {uv1.x, uv0.y});
    triangle(i, i + 1, i + 2);
    triangle(i, i + 2, i + 3);
}

// Adds a row of segments + 1 vertices per profile point. The last column sits on the first but has
// u = 1 instead of 0, so the texture doesn't run backwards across the seam; i % segments gives
// both the same angle, so no crack opens.
void MeshBuilder::lathe(const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = uint32_t(m_.positions.size());
    const uint32_t cols = uint32_t(segments) + 1;
    for (const ProfilePoint& pp : profile) {
        for (int i = 0; i <= segments; ++i) {
            // Increasing angle runs to the right seen from outside, so rows listed bottom to top
            // give clockwise quads.
            float a = 2.0f * Mathf::PI * float(i % segments) / float(segments);
            float c = std::cos(a), s = std::sin(a);
            Vector3 n = Vector3{pp.nr * c, pp.ny, pp.nr * s}.normalized();
            vertex({pp.r * c, pp.y, pp.r * s}, n, {float(i) / float(segments), pp.v});
        }
    }
    // Joins each row to the next. With base 0 and 4 segments a row has 5 vertices, so k = 1, i = 2
    // gives bl 7, br 8, tl 12, tr 13. Rows at the same place, as on a hard edge, have no area
    // between them and triangle drops that strip.
    for (uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            uint32_t bl = base + k * cols + i, br = bl + 1, tl = bl + cols, tr = tl + 1;
            triangle(bl, tl, tr);
            triangle(bl, tr, br);
        }
    }
}

// Scales, then rotates, then moves each vertex. No scale component may be 0, because the normals
// divide by it, and src needs a normal and a uv for each position.
void MeshBuilder::append(const MeshData& src, const Placement& p) {
    uint32_t base = uint32_t(m_.positions.size());
    Vector3 inv{1.0f / p.scale.x, 1.0f / p.scale.y, 1.0f / p.scale.z};
    for (size_t i = 0; i < src.positions.size(); ++i) {
        m_.positions.push_back(p.rotation * Vector3::scale(src.positions[i], p.scale) + p.position);
        // Normals take the inverse scale so they stay perpendicular under uneven scaling.
        m_.normals.push_back((p.rotation * Vector3::scale(src.normals[i], inv)).normalized());
        Vector2 uv = src.uvs[i];
        m_.uvs.push_back({p.uv.u0 + uv.x * (p.uv.u1 - p.uv.u0), p.uv.v0 + uv.y * (p.uv.v1 - p.uv.v0)});
    }
    // A mirroring scale turns the winding inside out; swap two corners to keep it outward.
    bool mirrored = p.scale.x * p.scale.y * p.scale.z < 0;
    for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
        uint32_t a = src.indices[t], b = src.indices[t + 1], c = src.indices[t + 2];
        // One or three negative axes mirror; two amount to a half turn, make a positive product
        // and keep the winding.
        if (mirrored) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {base + a, base + b, base + c});
    }
}

MeshData MeshBuilder::take(std::string name) {
    MeshData out = std::move(m_);
    m_ = MeshData{};
    // Grown a vertex at a time, the lists hold up to twice what they keep; a model lives for the
    // whole scene, so it keeps only its own size.
    out.positions.shrink_to_fit();
    out.normals.shrink_to_fit();
    out.uvs.shrink_to_fit();
    out.colors.shrink_to_fit();
    out.indices.shrink_to_fit();
    out.name = std::move(name);
    out.computeBounds();
    return out;
}

MeshData makeBox(Vector3 size, Vector3 c) {
    MeshBuilder b;
    Vector3 h = size * 0.5f;
    struct Face {
        Vector3 n, up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                          {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}};
    for (const Face& f : faces) {
        // Right as seen from outside the face.
        Vector3 right = Vector3::cross(f.n, f.up);
        Vector3 fc = c + Vector3::scale(f.n, h);
        Vector3 U = Vector3::scale(right, h), V = Vector3::scale(f.up, h);
        b.quad(fc - U - V, fc - U + V, fc + U + V, fc + U - V);
    }
    return b.take("box");
}

namespace {
// Maps a mesh built along y onto another axis with a proper rotation (keeps the winding).
void toAxis(MeshData& m, char axis) {
    // The minus sign keeps the determinant at +1; without it the map would mirror the mesh and
    // turn its triangles inside out. A letter other than x or z leaves the mesh along y.
    auto map = [axis](Vector3 v) -> Vector3 {
        if (axis == 'x') return {v.y, -v.x, v.z};
        if (axis == 'z') return {v.x, -v.z, v.y};
        return v;
    };
    for (auto& p : m.positions) p = map(p);
    for (auto& n : m.normals) n = map(n);
    m.computeBounds();
}
}  // namespace

MeshData makeCylinder(float r, float height, int segments, char axis) {
    MeshBuilder b;
    float h = height * 0.5f;
    // The profile goes from the bottom centre out, up the side and back in. Each rim has one point
    // with the cap's normal and one with the side's.
    b.lathe({{0, -h, 0, -1, 0},
             {r, -h, 0, -1, 0},
             {r, -h, 1, 0, 0},
             {r, h, 1, 0, 1},
             {r, h, 0, 1, 1},
             {0, h, 0, 1, 1}},
            segments);
    MeshData m = b.take("cylinder");
    toAxis(m, axis);
    return m;
}

MeshData makeSphere(float radius, int rings, int segments) {
    std::vector<ProfilePoint> prof;
    for (int j = 0; j <= rings; ++j) {
        float lat = -Mathf::PI / 2 + Mathf::PI * float(j) / float(rings);
        float c = std::cos(lat), s = std::sin(lat);
        // The cosine of a rounded quarter turn isn't exactly 0, so the pole radius is set to 0 to
        // bring the whole row to one point.
        prof.push_back(
            {radius * (j == 0 || j == rings ? 0.0f : c), radius * s, c, s, float(j) / float(rings)});
    }
    MeshBuilder b;
    b.lathe(prof, segments);
    return b.take("sphere");
}

MeshData makeCapsule(float radius, float height, int rings, int segments) {
    int half = std::max(1, rings / 2);
    // Height of the upper cap's centre. The wall is just the strip between the two equator rows:
    // radius 0.5 and height 2 put them at y = -0.5 and 0.5, with v 0.25 and 0.75. At height = 2 *
    // radius they coincide and the strip vanishes.
    float off = height * 0.5f - radius;
    std::vector<ProfilePoint> prof;
    for (int j = 0; j <= half; ++j) {  // lower cap, pole to equator
        float lat = -Mathf::PI / 2 + Mathf::PI / 2 * float(j) / float(half);
        float c = std::cos(lat), s = std::sin(lat);
        float y = -off + radius * s;
        prof.push_back({j == 0 ? 0.0f : radius * c, y, c, s, (y + height * 0.5f) / height});
    }
    for (int j = 0; j <= half; ++j) {  // upper cap, equator to pole
        float lat = Mathf::PI / 2 * float(j) / float(half);
        float c = std::cos(lat), s = std::sin(lat);
        float y = off + radius * s;
        prof.push_back({j == half ? 0.0f : radius * c, y, c, s, (y + height * 0.5f) / height});
    }
    MeshBuilder b;
    b.lathe(prof, segments);
    return b.take("capsule");
}

MeshData makePlane(Vector2 size, Vector2 uvScale) {
    MeshBuilder b;
    float x = size.x * 0.5f, z = size.y * 0.5f;
    b.quad({-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {0, 0}, uvScale);
    return b.take("plane");
}

MeshData makeCone(float r, float height, int segments) {
    float h = height * 0.5f;
    float len = std::sqrt(r * r + height * height);
    // The normal is perpendicular to the slanted side: radius 3 and height 4 give len 5 and (0.8,
    // 0.6).
    float nr = height / len, ny = r / len;
    MeshBuilder b;
    b.lathe({{0, -h, 0, -1, 0}, {r, -h, 0, -1, 0}, {r, -h, nr, ny, 0}, {0, h, nr, ny, 1}}, segments);
    return b.take("cone");
}

MeshData makeRamp(Vector3 s) {
    MeshBuilder b;
    float x = s.x * 0.5f, y = s.y * 0.5f, z = s.z * 0.5f;
    b.quad({x, -y, -z}, {x, -y, z}, {-x, -y, z}, {-x, -y, -z});                     // bottom
    b.quad({x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z});                         // high end (+z)
    b.quad({-x, -y, -z}, {-x, y, z}, {x, y, z}, {x, -y, -z});                       // slope
    // u must run to the viewer's right, which is +z seen from +x but -z seen from -x, so the low
    // corner has u = 0 on one side and 1 on the other.
    b.flatTriangle({x, -y, -z}, {x, y, z}, {x, -y, z}, {0, 0}, {1, 1}, {1, 0});     // +x side
    b.flatTriangle({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {1, 0}, {0, 0}, {0, 1});  // -x side
    return b.take("ramp");
}

MeshData makeTorus(float radius, float tube, int rings, int segments) {
    std::vector<ProfilePoint> prof;
    for (int j = 0; j <= rings; ++j) {
        // Around the tube starting on the inside bottom, so the outer side runs upward.
        float a = -Mathf::PI + 2.0f * Mathf::PI * float(j) / float(rings);
        float c = std::cos(a), s = std::sin(a);
        // The first and last points coincide but have v 0 and 1, which closes the tube with a
        // texture seam. tube must stay below radius, or the inner side would reach the axis.
        prof.push_back({radius + tube * c, tube * s, c, s, float(j) / float(rings)});
    }
    MeshBuilder b;
    b.lathe(prof, segments);
    return b.take("torus");
}

}  // namespace pv::procedural
