// The tyre solver on a plain rigid body (a 12 t box with four tyres under its centre of mass), no
// scene: side slip cancelled, brakes that stop without pushing back, a drive given once a step,
// parking on a slope, and the friction circle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "packages/vehicle/TyreSolver.h"

using namespace pv;

namespace {

constexpr float kDt = 1.0f / 60;

// A rigid box that does not turn during the step: the inertia is diagonal in world axes.
class PlainBody : public TyreBody {
public:
    float mass = 12000;
    Vector3 inertia{mass / 12 * (3 * 3 + 12 * 12), mass / 12 * (2.5f * 2.5f + 12 * 12),
                    mass / 12 * (2.5f * 2.5f + 3 * 3)};
    Vector3 centre{0, 0.55f, 0};
    Vector3 velocity, spin;
    Vector3 totalImpulse;

    Vector3 pointVelocity(Vector3 p) const override { return velocity + Vector3::cross(spin, p - centre); }
    float impulseDenominator(Vector3 p, Vector3 n) const override {
        Vector3 r = p - centre;
        Vector3 turn = inverseInertia(Vector3::cross(r, n));
        return 1 / mass + Vector3::dot(n, Vector3::cross(turn, r));
    }
    void applyImpulse(Vector3 j, Vector3 p) override {
        velocity += j * (1 / mass);
        spin += inverseInertia(Vector3::cross(p - centre, j));
        totalImpulse += j;
    }

private:
    Vector3 inverseInertia(Vector3 t) const { return {t.x / inertia.x, t.y / inertia.y, t.z / inertia.z}; }
};

// Four tyres at the corners of a 7 m wheelbase and 2.2 m track, pointing +z, each with the grip
// of a quarter of the weight.
std::array<Tyre, 4> fourTyres(TyreMode mode, float stopCap = 0, float driveImpulse = 0,
                              float grip = 0.9f * 29430 * kDt) {
    std::array<Tyre, 4> tyres;
    const Vector3 corners[] = {{-1.1f, 0, 3.5f}, {1.1f, 0, 3.5f}, {-1.1f, 0, -3.5f}, {1.1f, 0, -3.5f}};
    for (size_t i = 0; i < 4; ++i) {
        Tyre& t = tyres[i];
        t.point = corners[i];
        t.forward = {0, 0, 1};
        t.side = {1, 0, 0};
        t.mode = mode;
        t.grip = grip;
        t.stopCap = stopCap;
        t.driveImpulse = driveImpulse;
    }
    return tyres;
}

float tyreImpulse(const Tyre& t) {
    return std::sqrt(t.forwardImpulse * t.forwardImpulse + t.sideImpulse * t.sideImpulse);
}

TEST(TyreSolver, SideSlipIsCancelledAtEveryTyreWithinItsGrip) {
    PlainBody body;
    body.velocity = {0.05f, 0, 8};  // drifting right while rolling on
    body.spin = {0, 0.01f, 0};      // and yawing
    auto tyres = fourTyres(TyreMode::Free);
    solveTyres(tyres, body, {0, -9.81f, 0}, kDt);
    for (const Tyre& t : tyres) {
        EXPECT_NEAR(Vector3::dot(body.pointVelocity(t.point), t.side), 0.0f, 0.01f);
        EXPECT_LT(tyreImpulse(t), t.grip);
    }
    EXPECT_FLOAT_EQ(body.velocity.z, 8) << "a free wheel with no resistance rolls on";
    EXPECT_NEAR(body.spin.y, 0.0f, 1e-3f) << "the yaw is stopped with the slip";
}

// What the wheels do along the road, each on a bus rolling at `speed`: the speed after one step.
TEST(TyreSolver, AlongTheRoadEachModeGivesItsImpulseAndNoMore) {
    const float quarter = 12000.0f / 4;  // kg a tyre
    struct Case {
        const char* name;
        TyreMode mode;
        float speed, stopCap, drive;
        float after;  // m/s; for a stop, the tyres' own speed (the body still pitches a little)
        bool stops = false;
    } cases[] = {
        // Resistance or a light brake: each tyre gives exactly its cap.
        {"rolling resistance", TyreMode::Free, 10, 30, 0, 10 - 30 / quarter},
        {"light brake", TyreMode::Brake, 10, 300, 0, 10 - 300 / quarter},
        // A hard brake gives what its grip allows (a 12 t bus loses 0.147 m/s a step at 0.9 g)...
        {"hard brake", TyreMode::Brake, 10, 5000, 0, 10 - 0.9f * 29430 * kDt / quarter},
        // ... and near rest stops the wheel without pushing it back.
        {"hard brake near rest", TyreMode::Brake, 0.1f, 5000, 0, 0, true},
        {"hard brake backwards", TyreMode::Brake, -0.1f, 5000, 0, 0, true},
        // The drive is given once a step, however many passes; its resistance is spread over them.
        {"drive from rest", TyreMode::Drive, 0, 0, 60, 60 / quarter},
        {"drive against resistance", TyreMode::Drive, 10, 20, 60, 10 + (60 - 20) / quarter},
        // More drive than grip: the tyre passes its grip.
        {"wheel spin", TyreMode::Drive, 0, 0, 9000, 0.9f * 29430 * kDt / quarter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainBody body;
        body.velocity = {0, 0, c.speed};
        auto tyres = fourTyres(c.mode, c.stopCap, c.drive);
        solveTyres(tyres, body, {}, kDt);
        if (c.stops) {
            EXPECT_GE(body.velocity.z * c.speed, 0.0f) << "pushed back: " << body.velocity.z;
            for (const Tyre& t : tyres)
                EXPECT_NEAR(Vector3::dot(body.pointVelocity(t.point), t.forward), 0.0f, 1e-4f);
        } else {
            EXPECT_NEAR(body.velocity.z, c.after, 1e-4f);
        }
        for (const Tyre& t : tyres) EXPECT_LE(tyreImpulse(t), t.grip * 1.0001f);
    }
}

TEST(TyreSolver, HoldParksOnASlopeWhereABrakeOnlyStopsTheRolling) {
    // A 5 degree slope falling toward -z and a 3 degree camber to +x, in the bus's own axes.
    const float g = 9.81f, pitch = 5 * Mathf::Deg2Rad, roll = 3 * Mathf::Deg2Rad;
    const Vector3 gravity{g * std::sin(roll), -g * std::cos(pitch) * std::cos(roll), -g * std::sin(pitch)};
    for (TyreMode mode : {TyreMode::Hold, TyreMode::Brake}) {
        SCOPED_TRACE(mode == TyreMode::Hold ? "hold" : "brake");
        PlainBody body;
        auto tyres = fourTyres(mode, 0.9f * 29430 * kDt);
        solveTyres(tyres, body, gravity, kDt);
        // Across the road the tyres cancel what gravity adds this step; along it only Hold does.
        // A brake stops the wheel's rolling, so a bus at rest gets nothing along the road from it.
        const float along = mode == TyreMode::Hold ? 0.0f : Vector3::dot(gravity, {0, 0, 1}) * kDt;
        for (const Tyre& t : tyres) {
            Vector3 next = body.pointVelocity(t.point) + gravity * kDt;
            EXPECT_NEAR(Vector3::dot(next, t.side), 0.0f, 1e-3f);
            EXPECT_NEAR(Vector3::dot(next, t.forward), along, 1e-3f);
        }
    }
}

TEST(TyreSolver, ATyreNeverPassesMoreThanItsGripInAllDirectionsTogether) {
    // Sliding fast and diagonally with the brakes locked on a low-grip tyre set: every tyre is at
    // its grip, against the slide in both directions.
    PlainBody body;
    body.velocity = {3, 0, 3};
    const float grip = 0.2f * 29430 * kDt;
    auto tyres = fourTyres(TyreMode::Brake, 1e6f, 0, grip);
    solveTyres(tyres, body, {}, kDt);
    for (const Tyre& t : tyres) {
        EXPECT_NEAR(tyreImpulse(t), grip, grip * 1e-4f);
        EXPECT_LT(t.forwardImpulse, -0.2f * grip);
        EXPECT_LT(t.sideImpulse, -0.2f * grip);
    }
    EXPECT_NEAR(body.totalImpulse.magnitude(), 4 * grip, 4 * grip * 1e-3f);
    EXPECT_GT(body.velocity.x, 2.5f) << "a bus on ice slides on";
}

}  // namespace
