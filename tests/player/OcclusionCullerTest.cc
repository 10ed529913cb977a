// The CPU occlusion test: a box is hidden only when buildings nearer than it cover every pixel it
// could show in; beside, over, through a gap, across the near plane or from inside: visible.
#include <gtest/gtest.h>

#include "app/player/CameraMath.h"
#include "app/player/OcclusionCuller.h"

namespace pv::test {
namespace {

OccluderShape solid(Vector3 lo, Vector3 hi) {
    OccluderShape s;
    for (int c = 0; c < 8; ++c)
        s.corners.push_back({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
    // Two triangles per side, each side's corners in order round it.
    const uint32_t sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : sides) s.triangles.insert(s.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    s.computeBounds();
    return s;
}

struct Case {
    const char* name;
    std::vector<std::pair<Vector3, Vector3>> occluders;
    Vector3 eye;
    Vector3 boxLo, boxHi;
    bool hidden;
};

// The eye looks along +z; a wall 40 m wide and 10 m tall stands 20 m ahead.
const std::pair<Vector3, Vector3> kWall{{-20, 0, 20}, {20, 10, 22}};

class OcclusionCullerTest : public ::testing::TestWithParam<Case> {};

TEST_P(OcclusionCullerTest, HidesOnlyWhatIsBehindEverywhere) {
    const Case& c = GetParam();
    OcclusionCuller culler;
    culler.begin(perspective(60, 16.0f / 9.0f, 0.3f, 800) * viewMatrix(c.eye, Quaternion()), c.eye);
    for (const auto& [lo, hi] : c.occluders) culler.draw(solid(lo, hi));
    EXPECT_EQ(culler.hidden(c.boxLo, c.boxHi), c.hidden) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, OcclusionCullerTest,
    ::testing::Values(
        Case{"behind the wall", {kWall}, {0, 2, 0}, {-5, 0, 40}, {5, 5, 50}, true},
        Case{"far behind the wall", {kWall}, {0, 2, 0}, {-30, 0, 300}, {30, 30, 364}, true},
        Case{"beside it", {kWall}, {0, 2, 0}, {40, 0, 30}, {50, 5, 40}, false},
        Case{"taller than it", {kWall}, {0, 2, 0}, {-5, 0, 40}, {5, 30, 50}, false},
        Case{"the block holding the wall", {kWall}, {0, 2, 0}, {-25, 0, 15}, {25, 12, 60}, false},
        Case{"through a gap narrower than a pixel",
             {{{-20, 0, 20}, {-0.1f, 10, 22}}, {{0.1f, 0, 20}, {20, 10, 22}}},
             {0, 2, 0},
             {-0.2f, 1, 100},
             {0.2f, 3, 101},
             false},
        Case{"across the near plane", {kWall}, {0, 2, 0}, {-1, 0, -1}, {1, 3, 50}, false},
        Case{"behind the eye", {kWall}, {0, 2, 0}, {-5, 0, -50}, {5, 5, -40}, false},
        Case{"the eye inside the occluder",
             {{{-50, 0, -50}, {50, 50, 50}}},
             {0, 2, 0},
             {-5, 0, 100},
             {5, 5, 110},
             false},
        Case{"an occluder across the near plane",
             {{{-20, 0, 0.1f}, {20, 10, 2}}},
             {0, 2, 0},
             {-5, 0, 40},
             {5, 5, 50},
             false},
        Case{"the eye below the occluder's open base",
             {{{-20, 3, 20}, {20, 13, 22}}},
             {0, 2, 0},
             {-5, 4, 40},
             {5, 8, 50},
             false},
        Case{"no occluders", {}, {0, 2, 0}, {-5, 0, 40}, {5, 5, 50}, false}));

}  // namespace
}  // namespace pv::test
