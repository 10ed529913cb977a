#pragma once
// Geometry helpers behind the procedural meshes.
//
// Winding rule: a triangle (a, b, c) is clockwise when seen from outside, which in our left-handed
// world means cross(b - a, c - a) points outward, the same way as the stored vertex normals.
// Primitives are centred on the origin (y up, z forward) and map uv 0..1 across each face
// (u to the right and v up, seen from outside).
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace pv::procedural {

// A sub-rectangle of the texture that a part's uv 0..1 is squeezed into.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct Placement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    UvRect uv;
};

// One point of a surface of revolution about y: radius r, height y, outward normal (nr, ny) in the
// radial plane and texture v.
struct ProfilePoint {
    float r, y, nr, ny, v;
};

class MeshBuilder {
  public:
    uint32_t vertex(Vector3 p, Vector3 n, Vector2 uv);
    // Skips triangles of (nearly) zero area, as at the poles of a lathe.
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    // A flat triangle, normal from its winding.
    void flatTriangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua = {0, 0}, Vector2 ub = {0, 1},
                      Vector2 uc = {1, 1});
    // A flat quad given bottom-left, top-left, top-right, bottom-right as seen from outside.
    void quad(Vector3 bl, Vector3 tl, Vector3 tr, Vector3 br, Vector2 uv0 = {0, 0}, Vector2 uv1 = {1, 1});
    // Revolves a profile (listed from the bottom, outside going up) about y. A hard edge is two
    // points at one place with different normals.
    void lathe(const std::vector<ProfilePoint>& profile, int segments);
    void append(const MeshData& src, const Placement& p);
    MeshData take(std::string name);

  private:
    MeshData m_;
};

MeshData makeBox(Vector3 size, Vector3 center = {});
// axis 'x', 'y' or 'z'; the cylinder's length runs along it.
MeshData makeCylinder(float radius, float height, int segments, char axis = 'y');
MeshData makeSphere(float radius, int rings, int segments);
// height is the total length including both caps (>= 2 * radius).
MeshData makeCapsule(float radius, float height, int rings, int segments);
MeshData makePlane(Vector2 size, Vector2 uvScale);
MeshData makeCone(float radius, float height, int segments);
// A wedge rising from the low edge at -z to full height at +z.
MeshData makeRamp(Vector3 size);
// A ring about y: radius to the tube's centre, tube radius.
MeshData makeTorus(float radius, float tube, int rings, int segments);

}  // namespace pv::procedural
