// The boot logo sequence: fades the card, loads "MainMenu" after its time or at once on a tap.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "packages/splash/SplashScreen.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

// Builds a boot scene whose splash lasts 2 s: alpha rises over the first 0.5 s, holds at 1 until
// 1.5 s and falls to 0 at 2 s.
class SplashScreenTest : public ::testing::Test {
  protected:
    void build() {
        app.engine().scenes().setBuildList({"Boot", "MainMenu"});
        // An empty scene is enough, since the tests only look at the name of the active scene.
        SceneManager::registerBuilder("MainMenu", [](Scene&) {});
        app.loadBuilt("Boot", [this](Scene& s) {
            SceneObject* o = s.createObject("Splash");
            splash = o->addComponent<SplashScreen>();
            splash->duration = 2;
            splash->fadeIn = 0.5f;
            splash->fadeOut = 0.5f;
            SceneObject* cardObj = s.createObject("Card");
            image = cardObj->addComponent<Image>();
            lettering = s.createObject("Lettering", cardObj)->addComponent<Image>();
            // Only the parent image is listed; the lettering has to fade through its place under
            // the card.
            splash->card.push_back(Ref<Graphic>(image));
        });
    }
    std::string active() { return app.engine().scenes().activeSceneName(); }

    HeadlessApp app;
    SplashScreen* splash = nullptr;
    Image* image = nullptr;
    Image* lettering = nullptr;  // under the card, not listed itself
};

TEST_F(SplashScreenTest, FadesTheCardAndLoadsTheMainMenuAfterItsTime) {
    build();
    app.run(0.25);
    EXPECT_NEAR(image->alphaFactor(), 0.5f, 0.05f);  // half way through the fade-in
    EXPECT_FLOAT_EQ(lettering->alphaFactor(), image->alphaFactor());
    app.run(1.0);
    EXPECT_FLOAT_EQ(image->alphaFactor(), 1.0f);
    app.run(0.5);  // 1.75 s: half way out
    EXPECT_NEAR(image->alphaFactor(), 0.5f, 0.05f);
    EXPECT_EQ(active(), "Boot");
    app.run(0.4);  // past 2 s: the load applies at the next frame
    app.step();
    EXPECT_EQ(active(), "MainMenu");
}

TEST_F(SplashScreenTest, RunsOnRealTimeSoAZeroTimeScaleCannotHoldIt) {
    build();
    app.engine().time().timeScale = 0;
    app.run(2.2);
    EXPECT_EQ(active(), "MainMenu");
}

// The tap finishes the splash in the frame that handles it, but the scene changes only on the
// following one.
TEST_F(SplashScreenTest, ATapSkipsToTheMainMenu) {
    build();
    app.step(3);
    app.engine().input().pointer({PointerEvent::Type::Down, 1, {100, 100}});
    app.step();
    EXPECT_TRUE(splash->finished());
    app.step();
    EXPECT_EQ(active(), "MainMenu");
}

TEST_F(SplashScreenTest, WithSkipOffATapDoesNothing) {
    build();
    splash->skipOnTap = false;
    app.engine().input().pointer({PointerEvent::Type::Down, 1, {100, 100}});
    // With skipping on, two frames after the tap are enough to reach the menu, so three would
    // reveal an unwanted skip.
    app.step(3);
    EXPECT_EQ(active(), "Boot");
}

}  // namespace
