/*
 * Checks the loading indicators on a simulated clock of 60 frames a second. A component is built
 * into a small scene at a chosen starting angle, then stepped while its rotation is read back as a
 * clockwise angle. The turn has to run at 200 degrees a second and stop just past its threshold.
 * NextLoading differs in what follows: it requests the career scene once its turn is over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "game/core/NextLoading.h"
#include "game/core/NextLoading1.h"
#include "game/core/Splash.h"
#include "tests/game/core/CoreSceneFixture.h"

using namespace pv;
using pv::test::CoreSceneFixture;

namespace {

class LoaderIndicatorTest : public CoreSceneFixture {
protected:
    template <class T>
    T* build(float startDegrees) {
        app.loadBuilt("Loading", [startDegrees](Scene& s) {
            SceneObject* o = s.createObject("Spinner");
            o->transform().setLocalEulerAngles({0, 0, startDegrees});
            o->addComponent<T>();
        });
        return app.engine().findPath("Spinner")->getComponent<T>();
    }
    // Clockwise turn so far, in degrees.
    float turned(LoaderIndicator* l) { return -2.0f * std::asin(l->transform().rotation().z) * 57.29578f; }
};

TEST_F(LoaderIndicatorTest, TurnsClockwiseUntilAbout116DegreesThenStops) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        LoaderIndicator* l = nullptr;
        if (variant == 0) l = build<Splash>(0);
        else if (variant == 1) l = build<NextLoading1>(0);
        else l = build<NextLoading>(0);
        float first = turned(l);  // the load frame already turned it once
        EXPECT_NEAR(first, 200.0f / 60, 0.01f) << "200 degrees a second, clockwise on screen";
        int frames = 1;
        while (!l->turnOver() && frames < 200) {
            app.step();
            ++frames;
        }
        // One frame turns 200 / 60 = 3.33 degrees, so 34 frames reach 113.3 and 35 reach 116.7,
        // which passes 116.4 after 35 / 60 = 0.583 seconds.
        EXPECT_NEAR(frames / 60.0, 0.58, 0.02);
        float stopped = turned(l);
        EXPECT_GE(stopped, 116.4f - 0.01f);
        // The turn advances in whole frames, so it may overshoot the threshold by up to one
        // frame's step.
        EXPECT_LT(stopped, 116.4f + 200.0f / 60 + 0.01f);
        if (variant < 2) {
            app.step(30);
            EXPECT_FLOAT_EQ(turned(l), stopped) << "it stays where it is";
            EXPECT_EQ(requested(), "");
        } else {
            app.step();
            EXPECT_EQ(requested(), Scenes::Career) << "NextLoading opens the career scene";
            app.step();
            EXPECT_EQ(app.engine().scenes().activeSceneName(), Scenes::Career);
        }
    }
}

TEST_F(LoaderIndicatorTest, AlreadyPastItsThresholdDoesNotMove) {
    Splash* s = build<Splash>(-120);
    // A start of -120 degrees reads as 120 clockwise, already beyond 116.4.
    const float before = turned(s);
    app.step(5);
    EXPECT_FLOAT_EQ(turned(s), before);

    build<NextLoading>(-120);
    EXPECT_EQ(requested(), Scenes::Career) << "loads on its first frame";
}

TEST_F(LoaderIndicatorTest, TurningRateIsASetting) {
    Splash* s = build<Splash>(0);
    s->rotateSpeed = 60;
    // The load frame has already turned at 200 degrees a second, so the total is 3.33 plus 30
    // frames at one degree each.
    app.step(30);
    EXPECT_NEAR(turned(s), 200.0f / 60 + 30, 0.05f);
}

}  // namespace
