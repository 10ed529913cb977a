#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/core/Keys.h"
#include "game/core/Startloading.h"
#include "packages/ads/AdNetworks.h"
#include "tests/game/core/CoreSceneFixture.h"

using namespace pv;
using pv::test::CoreSceneFixture;

namespace {

class StartloadingTest : public CoreSceneFixture {
protected:
    // A menu with the bar (hidden until `show`), its label, and optionally an ad manager.
    void build(float startFill, float speed, bool withAds = false) {
        app.loadBuilt("Menu", [=](Scene& s) {
            if (withAds) {
                auto* m = s.createObject("AdsManager")->addComponent<AdsManager>();
                m->pubraInterstitialId = "inter-1";
            }
            SceneObject* panel = s.createObject("LoadingPanel");
            auto* bar = s.createObject("Bar", panel)->addComponent<Image>();
            bar->type = ImageType::Filled;
            bar->setFillAmount(startFill);
            auto* label = s.createObject("Label", panel)->addComponent<Text>();
            auto* sl = panel->addComponent<Startloading>();
            sl->load = bar;
            sl->loadingtext = label;
            sl->speed = speed;
            panel->setActive(false);
        });
        panel = app.engine().findPath("LoadingPanel");
        bar = app.engine().findPath("LoadingPanel/Bar")->getComponent<Image>();
        label = app.engine().findPath("LoadingPanel/Label")->getComponent<Text>();
    }
    void show() { panel->setActive(true); }
    void setFill(float f) { bar->setFillAmount(f); }

    SceneObject* panel = nullptr;
    Image* bar = nullptr;
    Text* label = nullptr;
};

TEST_F(StartloadingTest, FillsTowardOneByScaledFrameTime) {
    build(0.0f, 3.0f);
    show();
    app.step();  // start frame
    float f = bar->fillAmount();
    EXPECT_NEAR(f, 3.0f / 60, 1e-5);  // lerp(0, 1, 3 * 1/60)
    app.engine().time().timeScale = 0.5f;
    app.step();
    EXPECT_NEAR(bar->fillAmount(), f + (1 - f) * (1.5f / 60), 1e-5);
    f = bar->fillAmount();
    app.engine().time().timeScale = 0;  // a paused game: the bar stands still
    app.step(10);
    EXPECT_FLOAT_EQ(bar->fillAmount(), f);
}

TEST_F(StartloadingTest, LabelRoundsHalvesToEven) {
    struct Case {
        float fill;
        const char* text;
    };
    const Case cases[] = {{0.125f, "12%"}, {0.575f, "58%"}, {0.5f, "50%"}, {0.135f, "14%"},
                          {0.0f, "0%"},    {1.0f, "100%"},  {0.574f, "57%"}};
    build(0.0f, 0.0f);  // speed 0: the bar keeps the fill it is given
    show();
    for (const auto& c : cases) {
        setFill(c.fill);
        app.step();
        EXPECT_EQ(label->text, c.text) << c.fill;
    }
    EXPECT_EQ(Startloading::percentOf(0.125f), 12);
    EXPECT_EQ(Startloading::percentOf(0.575f), 58);
}

TEST_F(StartloadingTest, OneInterstitialHalfWayAndOneSceneAt95) {
    Keys::Mode.set(store(), 1);
    build(0.0f, 0.0f, true);
    app.run(2.0);  // the interstitial loads
    show();
    setFill(0.49f);
    app.step();
    AdNetworks& net = *AdNetworks::of(app.engine());
    EXPECT_EQ(net.screen().shownCount(), 0);
    setFill(0.5f);
    app.step();
    EXPECT_EQ(net.screen().shownCount(), 1);
    EXPECT_EQ(requested(), "");
    net.screen().close();
    app.run(3.0);  // another interstitial is loaded by now, and the bar stays above 0.5
    ASSERT_TRUE(AdsManager::Instance->interstitialAd->isLoaded());
    EXPECT_EQ(net.screen().shownCount(), 1) << "one loading interstitial per showing of the bar";
    setFill(0.95f);
    app.step();
    EXPECT_EQ(requested(), Scenes::Career);
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), Scenes::Career);
    EXPECT_EQ(requested(), "") << "the scene is requested once";
}

TEST_F(StartloadingTest, GameplaySceneByStoredMode) {
    struct Case {
        int mode;
        const char* scene;
    };
    // A saved mode past the last one is clamped to it; no mode chosen yet loads nothing.
    const Case cases[] = {
        {1, Scenes::Career}, {2, Scenes::Parking}, {3, Scenes::FreeRide}, {0, ""}, {4, Scenes::FreeRide}};
    for (const auto& c : cases) {
        store().SetInt("Mode", c.mode);
        build(0.0f, 0.0f);
        show();
        setFill(0.949f);
        app.step();
        EXPECT_EQ(requested(), "") << "mode " << c.mode << " below 95 %";
        setFill(0.95f);
        app.step();
        EXPECT_EQ(requested(), c.scene) << "mode " << c.mode;
    }
    // With no scene for its mode the bar still counts its request as made.
    store().SetInt("Mode", 1);
    app.step(3);
    EXPECT_EQ(requested(), "");
}

TEST_F(StartloadingTest, FastFirstFrameJumpsToFullAndRequestsBothAtOnce) {
    Keys::Mode.set(store(), 2);
    build(0.2f, 120.0f);  // speed x frame time = 2
    show();
    app.step();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(label->text, "100%");
    EXPECT_EQ(requested(), Scenes::Parking);
    // No ad manager in this menu: the request is ignored with one debug line and the bar goes on.
    EXPECT_TRUE(app.log().contains("Startloading.ShowInterstitialAd"));
}

TEST_F(StartloadingTest, UnsetLabelSkipsTheRestOfEachFrame) {
    Keys::Mode.set(store(), 1);
    build(0.9f, 120.0f);
    panel->getComponent<Startloading>()->loadingtext = nullptr;
    show();
    app.step(3);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f) << "step 1 runs every frame";
    EXPECT_EQ(requested(), "") << "the steps after the label never run";
    EXPECT_EQ(app.log().count("Startloading.update: MissingReference"), 3u);
}

}  // namespace
