// The loading bar, volume sliders and ad manager prefabs, built from the real content folder into a
// small menu-like scene and driven headlessly.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/core/Keys.h"
#include "packages/ads/AdNetworks.h"
#include "tests/game/core/CoreSceneFixture.h"

using namespace pv;

namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

// The loading bar is a UI element, so it hangs under a Canvas. The names here form the paths the
// tests look up.
const char* kMenu = R"({"objects": [
  {"prefab": "AdCanvas"},
  {"name": "Canvas", "layer": "UI", "components": [{"component": "RectTransform"}, {"component": "Canvas"}],
   "children": [{"prefab": "LoadingBar"}]},
  {"prefab": "VolumeSliders"}
]})";

class CorePrefabs : public pv::test::CoreSceneFixture {
protected:
    // The volume is a static shared by the whole process, and the slider test leaves it at 0.3, so
    // each test starts by putting it back to 1.
    void SetUp() override { AudioListener::volume = 1; }
    void loadMenu() {
        // The builder holds the loader through a shared pointer captured by value, so the loader
        // stays alive for as long as the builder does, beyond this call.
        auto loader = std::make_shared<SceneLoader>(kContent);
        app.loadBuilt("PrefabMenu", [loader](Scene& s) { loader->loadText(kMenu, "PrefabMenu.json", s); });
        ASSERT_EQ(app.engine().scenes().activeSceneName(), "PrefabMenu") << app.log().lines().back().text;
    }
    SceneObject* at(const char* path) {
        SceneObject* o = app.engine().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
};

TEST_F(CorePrefabs, LoadingBarOpensTheStoredModesSceneAfterOneInterstitial) {
    Keys::Mode.set(store(), 3);
    loadMenu();
    app.run(2.0);  // the ad manager loads its interstitial
    ASSERT_TRUE(AdsManager::Instance);
    ASSERT_TRUE(AdsManager::Instance->interstitialAd && AdsManager::Instance->interstitialAd->isLoaded());
    SceneObject* bar = at("Canvas/LoadingBar");
    EXPECT_FALSE(bar->activeSelf()) << "hidden until the menu shows it";
    bar->setActive(true);
    AdNetworks& net = *AdNetworks::of(app.engine());
    Text* percent = at("Canvas/LoadingBar/Percent")->getComponent<Text>();
    int frames = 0;
    // The request is visible just for the frame that made it, so it is checked after every frame.
    // At 60 frames a second the cap is 10 s, which ends the loop if no scene is asked for; the
    // later bound of 120 means 2 s.
    while (requested().empty() && frames < 600) {
        app.engine().frame(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(requested(), Scenes::FreeRide);
    EXPECT_EQ(percent->text, "95%");
    EXPECT_EQ(net.screen().shownCount(), 1);
    EXPECT_GT(frames, 120) << "the bar takes a few seconds of game frames, the ad held it meanwhile";
}

TEST_F(CorePrefabs, VolumeSlidersRestoreFollowAndStore) {
    loadMenu();
    Slider* music = at("VolumeSliders/Card/MusicSlider")->getComponent<Slider>();
    Slider* sound = at("VolumeSliders/Card/SoundSlider")->getComponent<Slider>();
    EXPECT_EQ(store().GetFloat("musicVol"), 1.0f);
    EXPECT_EQ(store().GetFloat("CurVol"), 1.0f);
    AudioSource* tune = at("VolumeSliders/Music")->getComponent<AudioSource>();
    EXPECT_TRUE(tune->isPlaying());
    // Activated and stepped first, so the sliders are live before their values change. The
    // listener is then checked with no frame in between: the music slider's change takes effect at
    // once.
    at("VolumeSliders/Card")->setActive(true);
    app.step();
    music->setValue(0.3f);
    sound->setValue(0.7f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    app.step();
    at("VolumeSliders/Card")->setActive(false);
    app.step();
    EXPECT_TRUE(tune->isPlaying()) << "closing the card leaves the music on";

    loadMenu();
    // The second load rebuilds the scene from the same text, so 0.3 and 0.7 come from what the
    // first visit saved.
    EXPECT_FLOAT_EQ(at("VolumeSliders/Card/MusicSlider")->getComponent<Slider>()->value(), 0.3f);
    EXPECT_FLOAT_EQ(at("VolumeSliders/Card/SoundSlider")->getComponent<Slider>()->value(), 0.7f);
}

}  // namespace
