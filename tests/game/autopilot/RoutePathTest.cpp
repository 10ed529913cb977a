// The route a driver follows: legs split where the direction changes, corners rounded to arcs the
// bus can drive, and the speed each bend and each stop allows.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/RoutePath.h"

using namespace pv;

namespace {

float distanceToLeg(const RouteLeg& leg, Vector2 p) {
    return Vector2::distance(leg.at(leg.project(p, 0, leg.length())), p);
}

TEST(AutopilotRoutePath, LegsSplitWhereTheReverseFlagChanges) {
    struct Case {
        const char* name;
        std::vector<bool> reverse;
        std::vector<bool> legs;  // reverse flag of each leg
    } cases[] = {
        {"no flags: one forward leg", {}, {false}},
        {"all forward", {false, false, false}, {false}},
        {"forward then back", {false, false, true}, {false, true}},
        {"back, forward, back", {true, false, true}, {true, false, true}},
    };
    std::vector<Vector3> pts = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
    for (const auto& c : cases) {
        RoutePath path(pts, c.reverse);
        ASSERT_EQ(path.legs().size(), c.legs.size()) << c.name;
        for (size_t i = 0; i < c.legs.size(); ++i) EXPECT_EQ(path.legs()[i].reverse, c.legs[i]) << c.name;
        // Consecutive legs meet: where one stops the next starts.
        for (size_t i = 1; i < path.legs().size(); ++i)
            EXPECT_EQ(path.legs()[i].points.front(), path.legs()[i - 1].points.back()) << c.name;
    }
}

TEST(AutopilotRoutePath, ARightAngleBecomesAnArcTangentToBothStraights) {
    RoutePath path({{0, 0, 0}, {0, 0, 40}, {30, 0, 40}}, {}, false, 12.0f);
    const RouteLeg& leg = path.legs().at(0);
    EXPECT_EQ(leg.points.front(), Vector2(0, 0));
    EXPECT_EQ(leg.points.back(), Vector2(30, 40));
    // The arc starts 12 m before the corner and ends 12 m after it, its middle 12(√2 - 1) inside.
    EXPECT_LT(distanceToLeg(leg, {0, 28}), 1e-3f);
    EXPECT_LT(distanceToLeg(leg, {12, 40}), 1e-3f);
    Vector2 centre{12, 28};
    float inside = 12.0f * (std::sqrt(2.0f) - 1.0f);
    EXPECT_NEAR(distanceToLeg(leg, {0, 40}), inside, 0.05f);
    for (const Vector2& p : leg.points)
        if (p.y > 28.01f && p.x < 11.99f) {
            EXPECT_NEAR(Vector2::distance(p, centre), 12.0f, 1e-3f);
        }
    // Heading along the arc turns from north to east without a jump.
    EXPECT_NEAR(leg.direction(5).y, 1.0f, 1e-4f);
    EXPECT_NEAR(leg.direction(leg.length() - 1).x, 1.0f, 1e-4f);
}

TEST(AutopilotRoutePath, ShortSegmentsLimitTheArcAndAnArcAlreadyDrawnKeepsItsShape) {
    // Points every 4 m on a 14 m arc (as a parking level draws its drive): the rounded route stays
    // as close to the arc as the chords between the points do (14 m × (1 − cos 8.2°) = 0.14 m).
    std::vector<Vector3> arc;
    for (int k = 0; k <= 20; ++k) {
        float a = float(k) * 4.0f / 14.0f;
        arc.push_back({14.0f - 14.0f * std::cos(a), 0, 14.0f * std::sin(a)});
    }
    RoutePath path(arc, {});
    for (const Vector2& p : path.legs()[0].points) EXPECT_NEAR(Vector2::distance(p, {14, 0}), 14.0f, 0.15f);
    // A zigzag with 2 m segments: each corner gives up at most half its segments.
    RoutePath zig({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 4}}, {});
    const RouteLeg& z = zig.legs()[0];
    EXPECT_LT(distanceToLeg(z, {0, 1}), 1e-3f);
    EXPECT_LT(distanceToLeg(z, {1, 2}), 1e-3f);
    EXPECT_LT(distanceToLeg(z, {2, 3}), 1e-3f);
}

TEST(AutopilotRoutePath, SpeedFallsTowardATightBendAndToRestAtTheEnd) {
    BendLimits limits;
    RoutePath path({{0, 0, 0}, {0, 0, 100}, {60, 0, 100}}, {}, false, 12.0f);
    float far = path.speedLimit(0, 0, limits);
    float before = path.speedLimit(0, 80, limits);
    float on = path.speedLimit(0, 92, limits);  // on the arc
    float end = path.speedLimit(0, path.legs()[0].length(), limits);
    EXPECT_FLOAT_EQ(far, limits.maxSpeed);
    EXPECT_LT(before, far);
    EXPECT_LE(on, before);
    EXPECT_GE(on, limits.minSpeed);
    EXPECT_FLOAT_EQ(end, 0.0f);
    // A gentle bend is taken faster than a hairpin; a radius too tight for the lock at any speed
    // gets the slowest speed.
    EXPECT_GT(RoutePath::bendSpeed(20, 9, limits), RoutePath::bendSpeed(90, 9, limits));
    EXPECT_FLOAT_EQ(RoutePath::bendSpeed(90, 2, limits), limits.minSpeed);
    EXPECT_FLOAT_EQ(RoutePath::bendSpeed(0, 9, limits), limits.maxSpeed);
}

TEST(AutopilotRoutePath, ALoopWrapsRoundAndNeverEnds) {
    RoutePath path({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}}, {}, true, 10.0f);
    ASSERT_TRUE(path.loop());
    const RouteLeg& leg = path.legs()[0];
    float len = leg.length();
    EXPECT_GT(len, 150.0f);
    EXPECT_LT(Vector2::distance(leg.at(len + 5), leg.at(5)), 1e-3f);
    EXPECT_GT(path.speedLimit(0, len - 1, BendLimits{}), 0.0f);
    // Projection counts on past a lap from where it searched.
    float s = leg.project(leg.at(3), len - 2, len + 10);
    EXPECT_NEAR(s, len + 3, 0.05f);
}

}  // namespace
