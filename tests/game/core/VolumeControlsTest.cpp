/*
 * Follows a volume setting round its whole loop: the store sets the source and slider when the
 * menu starts, the slider changes the source at once, and the next frame copies the source back to
 * the store. The music control also drives the global AudioListener volume, while the sound
 * control touches its own source alone. The last test leaves the fixture's store aside and checks
 * that a change reaches the disk while the game runs.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"
#include "game/core/musiccontrol.h"
#include "game/core/soundcontrol.h"
#include "tests/game/core/CoreSceneFixture.h"

using namespace pv;
using pv::test::CoreSceneFixture;

namespace {

class VolumeControls : public CoreSceneFixture {
protected:
    // The listener volume is static and outlives a scene or an app, so a test that lowers it would
    // otherwise affect the next one.
    void SetUp() override { AudioListener::volume = 1; }
    // A menu with the two sliders and the two sources carrying their controls.
    void load() {
        app.loadBuilt("Menu", [](Scene& s) {
            auto* musicSlider = s.createObject("MusicSlider")->addComponent<Slider>();
            auto* soundSlider = s.createObject("SoundSlider")->addComponent<Slider>();
            SceneObject* music = s.createObject("Music");
            music->addComponent<AudioSource>();
            // The slider is wired while the scene is being built, so it is already set when the
            // control starts.
            music->addComponent<musiccontrol>()->sliderr = musicSlider;
            SceneObject* sound = s.createObject("Sound");
            sound->addComponent<AudioSource>();
            sound->addComponent<soundcontrol>()->slider = soundSlider;
        });
        // The lambda's variables of the same name are locals of the builder. The members are
        // looked up again on each load, because a reload builds new components.
        musicSlider = app.engine().findPath("MusicSlider")->getComponent<Slider>();
        soundSlider = app.engine().findPath("SoundSlider")->getComponent<Slider>();
        music = app.engine().findPath("Music")->getComponent<AudioSource>();
        sound = app.engine().findPath("Sound")->getComponent<AudioSource>();
    }
    Slider *musicSlider = nullptr, *soundSlider = nullptr;
    AudioSource *music = nullptr, *sound = nullptr;
};

TEST_F(VolumeControls, FirstStartWritesFullVolumes) {
    EXPECT_FALSE(store().HasKey("musicVol"));
    load();
    EXPECT_EQ(store().GetFloat("musicVol"), 1.0f);
    EXPECT_EQ(store().GetFloat("CurVol"), 1.0f);
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_EQ(sound->volume, 1.0f);
    EXPECT_EQ(musicSlider->value(), 1.0f);
    EXPECT_EQ(soundSlider->value(), 1.0f);
}

TEST_F(VolumeControls, StartRestoresTheSliderAndTheListenerFromTheStoredMusicVolume) {
    store().SetFloat("musicVol", 0.4f);
    // A value unlike both the stored 0.4 and the default 1 shows that the start really overwrites
    // it.
    AudioListener::volume = 0.9f;
    load();
    EXPECT_EQ(music->volume, 0.4f);
    EXPECT_EQ(musicSlider->value(), 0.4f);
    EXPECT_EQ(AudioListener::volume, 0.4f) << "the listener follows the setting, not the last scene";
}

TEST_F(VolumeControls, MusicSliderSetsItsSourceAndTheListener) {
    load();
    // No frame runs between this call and the next checks, so the slider must notify the control
    // directly.
    musicSlider->setValue(0);
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_EQ(AudioListener::volume, 0.0f);
    EXPECT_EQ(store().GetFloat("musicVol"), 1.0f) << "stored by the next frame";
    app.step();
    EXPECT_EQ(store().GetFloat("musicVol"), 0.0f);
    EXPECT_EQ(sound->volume, 1.0f);
}

TEST_F(VolumeControls, SoundSliderChangesOnlyItsOwnSource) {
    load();
    soundSlider->setValue(0.3f);
    EXPECT_FLOAT_EQ(sound->volume, 0.3f);
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_EQ(AudioListener::volume, 1.0f);
    app.step();
    EXPECT_FLOAT_EQ(store().GetFloat("CurVol"), 0.3f);
}

TEST_F(VolumeControls, StoredVolumeFollowsTheSourceAndSurvivesAReload) {
    load();
    musicSlider->setValue(0.6f);
    soundSlider->setValue(0.2f);
    // Slider and source now disagree (0.2 against 0.25). The store must take 0.25, and the reload
    // must bring the slider to 0.25 as well.
    sound->volume = 0.25f;  // the source is the single truth; the store copies it every frame
    app.step();
    EXPECT_FLOAT_EQ(store().GetFloat("CurVol"), 0.25f);
    load();
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(soundSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
}

TEST_F(VolumeControls, VolumesReachTheDiskWhileTheMenuRuns) {
    pv::test::TempDir dir;
    {
        // Declared after the directory and inside its own block, so the app closes before the
        // directory object goes.
        pv::test::HeadlessApp disk(dir.path());
        disk.engine().scenes().setBuildList({"Menu"});
        SceneManager::registerBuilder("Menu", [](Scene& s) {
            auto* slider = s.createObject("MusicSlider")->addComponent<Slider>();
            SceneObject* music = s.createObject("Music");
            music->addComponent<AudioSource>();
            music->addComponent<musiccontrol>()->sliderr = slider;
        });
        disk.engine().scenes().loadScene("Menu");
        // loadScene only asks for the scene; the step carries out the load, and the lookup below
        // needs its objects.
        disk.step();
        disk.engine().findPath("MusicSlider")->getComponent<Slider>()->setValue(0.5f);
        // Running 1.1 seconds gets past the one-second limit between writes, so the 0.5 must be on
        // disk by then.
        disk.run(1.1);  // the store writes at most once a second however often it is asked
        // Read back by a second store on the same directory while the game still runs.
        PreferenceStore reader;
        ASSERT_TRUE(reader.open(dir.path()));
        EXPECT_FLOAT_EQ(reader.GetFloat("musicVol"), 0.5f);
    }
}

}  // namespace
