/*
 * Checks the scalar, vector, quaternion and matrix helpers against values worked out by hand.
 * Together the cases fix the conventions that callers build on: angles in degrees, a left-handed
 * world with y up, and matrices that scale first, then turn, then move.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace pv;

namespace {
void expectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(MathScalar, RoundingSendsExactHalvesToEven) {
    // A plain round-half-up would turn 12.5 into 13; here the even neighbour, 12, wins, while 13.5
    // goes up to 14.
    struct Case { float in; int out; } cases[] = {{12.5f, 12}, {13.5f, 14}, {57.5f, 58}, {50.0f, 50},
                                                 {-0.5f, 0}, {-1.5f, -2}, {0.49f, 0}, {99.6f, 100}};
    for (auto c : cases) EXPECT_EQ(Mathf::roundToInt(c.in), c.out) << c.in;
}

TEST(MathScalar, LerpClampsAndMoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(Mathf::lerp(0.2f, 1.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::lerp(0.2f, 1.0f, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(Mathf::moveTowards(0.9f, 1.0f, 0.5f), 1.0f);
    expectNear(Vector3::moveTowards({0, 0, 0}, {0, 0, 1}, 5), {0, 0, 1});
    expectNear(Vector3::moveTowards({0, 0, 0}, {0, 0, 10}, 2), {0, 0, 2});
    expectNear(Vector3::lerp({0, 0, 0}, {2, 0, 0}, 1.5f), {2, 0, 0});
}

// The world is left-handed with y up: turning right about y by 90 degrees maps forward to right.
TEST(MathQuaternion, LeftHandedAxes) {
    expectNear(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::angleAxis(90, Vector3::right()) * Vector3::forward(), Vector3::down());
    expectNear(Quaternion::angleAxis(90, Vector3::forward()) * Vector3::right(), Vector3::up());
}

TEST(MathQuaternion, EulerRoundTrips) {
    Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 0}, {0, 0, 300}};
    for (Vector3 e : cases) {
        // The angles themselves are not compared, because different triples can describe the same
        // turn. The test measures the angle between the two rotations instead.
        Quaternion q = Quaternion::euler(e);
        Quaternion back = Quaternion::euler(q.eulerAngles());
        EXPECT_LT(Quaternion::angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(MathQuaternion, LookRotationFacesTheTarget) {
    // The last direction points almost straight down, where the look is nearly parallel to up and
    // a sideways axis is hardest to find.
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}};
    for (Vector3 d : dirs) expectNear(Quaternion::lookRotation(d) * Vector3::forward(), d.normalized(), 1e-3f);
    // Up stays up for a level look.
    expectNear(Quaternion::lookRotation({1, 0, 1}) * Vector3::up(), Vector3::up());
}

TEST(MathQuaternion, ZComponentOfALoaderTurn) {
    // A clockwise turn about z: z component of the quaternion falls below -0.85 after about 116.4 degrees.
    Quaternion q = Quaternion::angleAxis(-116.0f, Vector3::forward());
    EXPECT_GT(q.z * 100.0f, -85.0f);
    q = Quaternion::angleAxis(-117.0f, Vector3::forward());
    EXPECT_LT(q.z * 100.0f, -85.0f);
}

TEST(MathMatrix, TrsAndInverse) {
    Matrix4 m = Matrix4::trs({1, 2, 3}, Quaternion::euler(0, 90, 0), {2, 2, 2});
    // {0, 0, 1} is scaled to {0, 0, 2}, turned to {2, 0, 0} and moved by {1, 2, 3} to {3, 2, 3}.
    expectNear(m.multiplyPoint({0, 0, 1}), {3, 2, 3});
    expectNear(m.inverse().multiplyPoint(m.multiplyPoint({4, 5, 6})), {4, 5, 6}, 1e-3f);
}
