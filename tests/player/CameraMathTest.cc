// Camera matrices for the left-handed world and frustum culling.
#include "app/player/CameraMath.h"

#include <gtest/gtest.h>

#include "app/player/FrameStats.h"

namespace pv {
namespace {

// Clip space to normalised device coordinates.
Vector3 ndc(const Matrix4& m, Vector3 p) {
    const float* a = m.m;
    float x = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
    float y = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
    float z = a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14];
    float w = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
    return {x / w, y / w, z / w};
}

TEST(CameraMath, ACameraSeesRightUpAndAheadWhereTheWorldHasThem) {
    // A camera at (0, 2, -10) turned 90 degrees to the right (now looking along +x).
    Quaternion r = Quaternion::euler(0, 90, 0);
    Matrix4 vp = perspective(60, 16.0f / 9.0f, 0.3f, 100) * viewMatrix({0, 2, -10}, r);
    Vector3 ahead = ndc(vp, {10, 2, -10});
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_GT(ndc(vp, {10, 2, -15}).x, 0.1f);  // -z is the camera's right after turning to +x
    EXPECT_GT(ndc(vp, {10, 4, -10}).y, 0.1f);
    EXPECT_NEAR(ndc(vp, {0.3f, 2, -10}).z, -1, 1e-3);
    EXPECT_NEAR(ndc(vp, {100, 2, -10}).z, 1, 1e-3);
}

TEST(CameraMath, FrustumKeepsWhatIsInViewAndCullsTheRest) {
    Frustum f = Frustum::fromViewProjection(perspective(60, 1, 0.3f, 100) * viewMatrix({}, Quaternion::identity()));
    struct Case {
        Vector3 c;
        float r;
        bool in;
    };
    const Case cases[] = {
        {{0, 0, 10}, 1, true},   {{0, 0, -10}, 1, false},  // behind
        {{0, 0, 150}, 1, false},                            // past the far clip
        {{0, 0, 150}, 60, true},                            // big enough to reach back in
        {{40, 0, 10}, 1, false}, {{40, 0, 10}, 40, true},   // off to the side / overlapping the edge
    };
    for (const Case& c : cases) EXPECT_EQ(f.intersectsSphere(c.c, c.r), c.in) << c.c.x << "," << c.c.z << " r " << c.r;
}

TEST(CameraMath, NormalMatrixKeepsNormalsPerpendicularUnderNonUniformScale) {
    Matrix4 w = Matrix4::trs({1, 2, 3}, Quaternion::euler(10, 40, 70), {3, 1, 0.5f});
    float n[9];
    normalMatrix(w, n);
    // A surface with normal (1,1,0)/sqrt2 contains the tangent (1,-1,0).
    Vector3 normal{1, 1, 0}, tangent{1, -1, 0};
    Vector3 wn{n[0] * normal.x + n[3] * normal.y + n[6] * normal.z, n[1] * normal.x + n[4] * normal.y + n[7] * normal.z,
               n[2] * normal.x + n[5] * normal.y + n[8] * normal.z};
    Vector3 wt = w.multiplyVector(tangent);
    EXPECT_NEAR(Vector3::dot(wn.normalized(), wt.normalized()), 0, 1e-4);
    // And points outward, not inward, also for a mirrored object.
    Matrix4 mirrored = Matrix4::trs({}, Quaternion::identity(), {-1, 1, 1});
    normalMatrix(mirrored, n);
    EXPECT_LT(n[0], 0);  // the +x normal of the mirrored object faces world -x
    EXPECT_NEAR(maxScale(w), 3, 1e-4);
}

TEST(FrameTimes, MedianAndNinetyNinthPercentileByNearestRank) {
    std::vector<double> s;
    for (int i = 1; i <= 100; ++i) s.push_back(i);
    std::swap(s[0], s[99]);
    TimingSummary t = summarise(s);
    EXPECT_EQ(t.median, 50);
    EXPECT_EQ(t.p99, 99);
    EXPECT_EQ(summarise({7}).p99, 7);
    EXPECT_EQ(summarise({}).median, 0);
}

TEST(FrameTimes, EachSceneKeepsItsFirstFrameOnly) {
    FrameStats stats;
    EXPECT_EQ(stats.report().find("first frame"), std::string::npos);  // no scene seen, no line
    // Splash, the menu, a level, back to the menu: the menu keeps its first time.
    for (auto [scene, ms] : std::vector<std::pair<std::string, double>>{
             {"", 5}, {"SplashScreen", 100}, {"SplashScreen", 116}, {"MainMenu", 3200}, {"MainMenu", 3216},
             {"SampleScene", 9000}, {"MainMenu", 20000}})
        stats.sceneShown(scene, ms);
    const std::string report = stats.report();
    EXPECT_NE(report.find(": SplashScreen 100 ms, MainMenu 3200 ms, SampleScene 9000 ms\n"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("20000"), std::string::npos) << report;
}

TEST(FrameTimes, TheLongestFrameAndTheFramesThatOpenedASceneAreReported) {
    FrameStats stats;
    for (auto [scene, ms] : std::vector<std::pair<std::string, double>>{
             {"MainMenu", 30}, {"MainMenu", 16}, {"SampleScene 2", 140}, {"SampleScene 2", 17}, {"MainMenu", 90}})
        stats.add(ms, ms, 0), stats.sceneShown(scene, 0);
    const std::string report = stats.report();
    EXPECT_NE(report.find("longest frame 140.0 ms (SampleScene 2); frames that opened a scene: SampleScene 2 140.0 ms, "
                          "MainMenu 90.0 ms\n"),
              std::string::npos)
        << report;
}

}  // namespace
}  // namespace pv
