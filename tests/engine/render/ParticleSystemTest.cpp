/*
 * Checks the life of particle emitters: starting, emitting, stopping, ageing out and being drawn.
 * Each test creates an emitter in a headless app, steps a number of frames at 60 to the second,
 * and compares counts, ages or positions. Playing and emitting are separate states: an emitter may
 * have ceased to emit and still be playing while its last particles live.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

class ParticleSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { app.step(); }
    ParticleSystem* make(int seed = 1, bool playOnAwake = true) {
        SceneObject* o = app.engine().createObject("Fire");
        // Configure before the component is live: onEnable plays at once when playOnAwake is set.
        o->setActive(false);
        auto* p = o->addComponent<ParticleSystem>();
        // 60 per second is one particle a frame, and a lifetime of one second keeps about 60
        // alive, below the cap of 100. Frame counts in the tests can therefore be read as particle
        // counts.
        p->rateOverTime = 60;
        p->startLifetime = 1;
        p->maxParticles = 100;
        p->randomSeed = seed;
        p->playOnAwake = playOnAwake;
        o->setActive(true);
        return p;
    }
    HeadlessApp app;
};

TEST_F(ParticleSystemTest, PlaysOnAwakeEmitsAtItsRateAndStops) {
    ParticleSystem* p = make();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(p->isEmitting());
    app.step(30);  // half a second at 60 per second
    EXPECT_NEAR(p->particleCount(), 30, 2);
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isEmitting());
    int left = p->particleCount();
    app.step(10);
    // Ten frames after the stop the oldest particle is about 40 frames old, so none has yet
    // reached its 60 frames and the count can only stay or fall.
    EXPECT_LT(p->particleCount(), left + 1) << "no new particles after stop";
    EXPECT_GT(p->particleCount(), 0) << "live ones run out their lifetime";
    app.step(60);
    // 70 frames after the stop exceed the lifetime of even the last particle.
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isStopped());
}

TEST_F(ParticleSystemTest, EmissionOffKeepsPlayingButAddsNothing) {
    ParticleSystem* p = make();
    app.step(30);
    p->emissionEnabled = false;
    EXPECT_FALSE(p->isEmitting());
    EXPECT_TRUE(p->isPlaying());
    int before = p->particleCount();
    app.step(1);
    EXPECT_LE(p->particleCount(), before);
    app.step(70);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, LoweringMaxParticlesRemovesTheOldestAtOnce) {
    ParticleSystem* p = make();
    app.step(60);
    ASSERT_GE(p->particleCount(), 50);
    // Particles are kept oldest first, so the front one tells which end was cut.
    EXPECT_GT(p->particles().front().age, 0.5f);
    p->maxParticles = 10;
    app.step();
    EXPECT_EQ(p->particleCount(), 10);
    // The ten youngest were emitted over the last ten frames or so, about 0.17 s; had the old ones
    // been kept, the front age would be near one second.
    EXPECT_LT(p->particles().front().age, 0.3f) << "the young ones stay";
    p->maxParticles = 0;
    app.step();
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isEmitting()) << "a zero cap only holds the count at zero";
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesOtherSeedOthers) {
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* c = make(8);
    app.step(20);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    ASSERT_GT(a->particleCount(), 0);
    bool allSame = true, anyDifferent = false;
    for (int i = 0; i < a->particleCount(); ++i) {
        // Every position must match for the equal seeds, while a single difference is enough for
        // the other seed.
        allSame = allSame && a->particles()[size_t(i)].position == b->particles()[size_t(i)].position;
        anyDifferent =
            anyDifferent || a->particles()[size_t(i)].position != c->particles()[size_t(i)].position;
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
}

TEST_F(ParticleSystemTest, StandsStillWhilePausedOrHidden) {
    ParticleSystem* p = make();
    app.step(10);
    // This is a copy, so later steps cannot change what the comparison uses.
    auto snapshot = p->particles();
    app.engine().time().timeScale = 0;
    app.step(30);
    ASSERT_EQ(p->particles().size(), snapshot.size());
    for (size_t i = 0; i < snapshot.size(); ++i) EXPECT_EQ(p->particles()[i].position, snapshot[i].position);
    // Time runs again before the object is hidden, so only the hiding can hold the particles still
    // in the second half.
    app.engine().time().timeScale = 1;
    p->gameObject().setActive(false);
    app.step(30);
    EXPECT_EQ(p->particles().size(), snapshot.size());
    EXPECT_TRUE(app.engine().renderFrame().particles.empty()) << "a hidden emitter is not drawn";
}

TEST_F(ParticleSystemTest, OneShotBurstEndsByItself) {
    ParticleSystem* p = make(1, false);
    // Fields can be set on the live component because it was made with playOnAwake off and waits
    // for play().
    p->looping = false;
    p->duration = 0.5f;
    // With no steady rate, the counts come from the bursts alone: 25 at the start and 5 more at
    // 0.25 s.
    p->rateOverTime = 0;
    p->bursts = {ParticleBurst{0, 25}, ParticleBurst{0.25f, 5}};
    EXPECT_FALSE(p->isPlaying());
    p->play();
    app.step();
    EXPECT_EQ(p->particleCount(), 25);
    // 41 frames are 0.68 s: both bursts are out, the duration of 0.5 s is over, and no particle
    // has reached one second.
    app.step(40);
    EXPECT_EQ(p->particleCount(), 30);
    EXPECT_FALSE(p->isEmitting()) << "past its duration";
    EXPECT_TRUE(p->isPlaying()) << "until its particles are gone";
    // By now 1.68 s have passed, and the second burst ran out at about 1.25 s.
    app.step(60);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnWhereTheyAre) {
    ParticleSystem* p = make();
    // Gravity keeps the particles moving, so a frame that drew old positions would not match.
    p->gravityModifier = 1;
    app.step(10);
    const auto& drawn = app.engine().renderFrame().particles;
    // The sizes can be compared directly because this is the only emitter in the scene.
    ASSERT_EQ(drawn.size(), size_t(p->particleCount()));
    EXPECT_EQ(drawn.front().position, p->particles().front().position);
}

}  // namespace
