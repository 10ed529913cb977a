// Bodies: force modes, kinematic bodies pushing dynamic ones, compound children, and the blended
// pose drawn between physics steps.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// A default box with gravity off, so that a body's velocity changes only through what the test or
// a contact does to it.
SceneObject* floatingBox(Scene& s, const char* name, Vector3 at, float mass) {
    SceneObject* o = s.createObject(name);
    o->transform().setPosition(at);
    o->addComponent<BoxCollider>();
    auto* b = o->addComponent<RigidBody>();
    b->mass = mass;
    b->useGravity = false;
    return o;
}

struct ModeCase {
    ForceMode mode;
    bool perStep;     // applied every fixed step (Force, Acceleration) or once
    float expectedV;  // m/s after 1 s of game time, for 10 units on a 2 kg body
};

TEST(RigidBody, ForceModesScaleByMassAndTimeAsDocumented) {
    // Force and Impulse are divided by the mass: 10 / 2 gives 5 m/s, gathered over one second or
    // at once. Acceleration and VelocityChange ignore the mass and give the full 10.
    const ModeCase cases[] = {{ForceMode::Force, true, 5.0f},
                              {ForceMode::Acceleration, true, 10.0f},
                              {ForceMode::Impulse, false, 5.0f},
                              {ForceMode::VelocityChange, false, 10.0f}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        HeadlessApp app;
        SceneObject* o = nullptr;
        app.loadBuilt("Push", [&](Scene& s) { o = floatingBox(s, "Box", {}, 2); });
        auto* b = o->getComponent<RigidBody>();
        // Pushes from physicsUpdate, so the force is added once per fixed step and not once per
        // drawn frame; 60 frames hold 50 such steps.
        struct Pusher : Component {
            RigidBody* body = nullptr;
            ForceMode mode{};
            void physicsUpdate() override { body->addForce({10, 0, 0}, mode); }
        };
        if (c.perStep) {
            auto* p = o->addComponent<Pusher>();
            p->body = b;
            p->mode = c.mode;
        } else {
            b->addForce({10, 0, 0}, c.mode);
        }
        app.step(60);  // 1 s: 50 fixed steps
        // One fixed step of Force adds 5 / 50 = 0.1 m/s and one of Acceleration 0.2, so a single
        // step too many or too few falls outside the 0.05 tolerance.
        EXPECT_NEAR(b->velocity().x, c.expectedV, 0.05f);
    }
}

TEST(RigidBody, KinematicBodyPushesADynamicOneAndReportsItsSpeed) {
    HeadlessApp app;
    SceneObject *pusher = nullptr, *crate = nullptr;
    app.loadBuilt("Kinematic", [&](Scene& s) {
        pusher = floatingBox(s, "Pusher", {-3, 0, 0}, 1);
        pusher->getComponent<RigidBody>()->kinematic = true;
        crate = floatingBox(s, "Crate", {0, 0, 0}, 5);
    });
    for (int i = 0; i < 60; ++i) {
        // Moves 0.05 m a frame and ends at x = -0.05. The faces meet once the pusher's centre
        // passes -1, so the crate is pushed during the last third of the run.
        pusher->transform().setPosition({-3.0f + 3.0f * float(i) / 60.0f, 0, 0});  // 3 m/s
        app.step();
    }
    // The velocity comes from the moves themselves: nothing in the test sets one on the pusher.
    EXPECT_NEAR(pusher->getComponent<RigidBody>()->velocity().x, 3.0f, 0.3f);
    EXPECT_GT(crate->transform().position().x, 0.5f);
    EXPECT_GT(crate->getComponent<RigidBody>()->velocity().x, 2.0f);
}

TEST(RigidBody, ChildCollidersJoinTheBodyAndALowCentreOfMassKeepsItUpright) {
    // A tall box on a child, centre of mass low: tipped by 30 degrees it rights itself.
    HeadlessApp app;
    SceneObject* toy = nullptr;
    app.loadBuilt("Toy", [&](Scene& s) {
        SceneObject* ground = s.createObject("Ground");
        // The ground is 1 m thick and centred at -0.5, which puts its top at y = 0.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {20, 1, 20};
        toy = s.createObject("Toy");
        toy->transform().setPosition({0, 0.05f, 0});
        toy->transform().setRotation(Quaternion::euler(0, 0, 30));
        auto* b = toy->addComponent<RigidBody>();
        b->mass = 10;
        // The sphere below is centred 0.5 above the toy's origin. A centre of mass at 0.1 lies
        // under that point, so when the toy tilts, gravity turns it back upright.
        b->centerOfMass = {0, 0.1f, 0};
        SceneObject* base = s.createObject("Base", toy);
        base->transform().setLocalPosition({0, 0.5f, 0});
        base->addComponent<SphereCollider>()->radius = 0.5f;
        SceneObject* mast = s.createObject("Mast", toy);
        mast->transform().setLocalPosition({0, 1.5f, 0});
        mast->addComponent<BoxCollider>()->size = {0.2f, 1.0f, 0.2f};
    });
    app.run(6.0);
    // An up.y of 0.99 allows a lean of about 8 degrees, against the 30 it started with.
    EXPECT_GT(toy->transform().up().y, 0.99f);
    RaycastHit hit;
    Vector3 mastTop = toy->transform().find("Mast")->position();
    // The position is the middle of the mast, so the ray starts 5 m above that and meets the
    // mast's top face before the sphere.
    ASSERT_TRUE(app.engine().system<PhysicsSystem>()->raycast(mastTop + Vector3{0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.gameObject(), toy);
    EXPECT_EQ(hit.collider->gameObject().name, "Mast");
}

TEST(RigidBody, DrawnPoseBlendsTheLastTwoSteps) {
    HeadlessApp app;
    SceneObject* ball = nullptr;
    app.loadBuilt("Blend", [&](Scene& s) {
        ball = s.createObject("Ball");
        // High enough that the ball falls freely for all 30 frames and touches nothing.
        ball->transform().setPosition({0, 100, 0});
        ball->addComponent<SphereCollider>();
        ball->addComponent<RigidBody>()->interpolation = RigidbodyInterpolation::Interpolate;
    });
    auto* phys = app.engine().system<PhysicsSystem>();
    Time& time = app.engine().time();
    int checked = 0;
    float before = ball->transform().position().y;
    for (int i = 0; i < 30; ++i) {
        app.step();
        float now = ball->transform().position().y;
        // A frame is shorter than a fixed step, so some frames run no step and the position stays
        // put; those have no new pair of poses to compare. Blend factors near 0 or 1 are skipped
        // because the strict comparisons below would be too tight.
        if (now != before && time.fixedAlpha > 0.05f && time.fixedAlpha < 0.95f) {
            Vector3 p;
            Quaternion q;
            ASSERT_TRUE(phys->interpolatedPose(*ball, p, q));
            EXPECT_LT(p.y, before);
            EXPECT_GT(p.y, now);
            EXPECT_NEAR(p.y, before + (now - before) * time.fixedAlpha, 1e-3f);
            ++checked;
        }
        before = now;
    }
    // Guards against a run in which the condition above was never met and nothing was compared.
    EXPECT_GT(checked, 5);
    // Moved by a script since the last step: drawn where it is.
    ball->transform().setPosition({5, 5, 5});
    Vector3 p;
    Quaternion q;
    // A false result means there is no blended pose to draw, so the object's own transform counts.
    EXPECT_FALSE(phys->interpolatedPose(*ball, p, q));
}

}  // namespace
