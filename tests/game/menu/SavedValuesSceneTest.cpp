// Saved values outside their key's range, as a hand-edited or damaged save holds them, on the real
// menu and career scenes: each is clamped into its range, reported once and saved back, so the
// player meets the nearest sound value rather than a locked menu, an empty level or silence.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/career/GameManager.h"
#include "game/core/Scenes.h"
#include "game/menu/gui.h"
#include "game/parking/Gamemanager.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

// Built from the source directory fixed at compile time, so the test does not depend on the
// directory it is run from.
const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

// One row of the table. Both numbers are doubles so that integer and float keys fit the same row;
// `isFloat` picks the store call they are converted for, and a wrong flag would write the key as
// the wrong type.
struct SavedCase {
    const char* key;
    bool isFloat;
    double stored;
    double clamped;
    const char* scene;
    // What the player meets in that scene.
    std::function<void(test::HeadlessApp&)> check;
};

// Gives only the number of usable buttons, not which ones they are.
int interactableButtons(const Array<Ref<Button>>& buttons) {
    int n = 0;
    for (const auto& b : buttons) n += b->interactable ? 1 : 0;
    return n;
}

// Each row writes one bad value, opens the scene that uses it, and then looks at three things:
// what the scene shows, what the store holds and what was logged. The value has to be stored
// before the scene loads, as the scene reads it while opening.
TEST(SavedValues, OutOfRangeValuesAreClampedReportedOnceAndSavedBack) {
    const SavedCase cases[] = {
        {"LevelCompleted", false, 999, 10, Scenes::MainMenu,
         [](test::HeadlessApp&) {
             EXPECT_EQ(interactableButtons(gui::instance->level), 10) << "every career level is open";
         }},
        {"LevelCompletedparking", false, 41, 40, Scenes::MainMenu,
         [](test::HeadlessApp&) { EXPECT_EQ(interactableButtons(gui::instance->levelparking), 40); }},
        {"LevelCompleted", false, -5, 1, Scenes::MainMenu,
         [](test::HeadlessApp&) {
             // The lower bound is 1, not 0: -5 must still leave a level to play.
             EXPECT_EQ(interactableButtons(gui::instance->level), 1) << "level 1 is open";
         }},
        {"musicVol", true, 1.5, 1.0, Scenes::MainMenu,
         [](test::HeadlessApp& app) {
             // The one setting is checked in three places: the music source, the slider's position
             // and the listener.
             SceneObject* music = app.engine().findPath("VolumeSliders/Music");
             EXPECT_FLOAT_EQ(music->getComponent<AudioSource>()->volume, 1.0f)
                 << "the music plays at full volume";
             EXPECT_FLOAT_EQ(
                 app.engine().findPath("VolumeSliders/Card/MusicSlider")->getComponent<Slider>()->value(),
                 1.0f);
             EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f);
         }},
        {"Cars", false, 7, 2, Scenes::MainMenu,
         [](test::HeadlessApp&) {
             // Buses count from 0, so 7 is brought down to 2, the third bus.
             EXPECT_EQ(gui::instance->shownBus(), 2);
             EXPECT_TRUE(gui::instance->Car[2]->activeSelf()) << "the last bus is shown";
         }},
        {"Level", false, 11, 10, Scenes::Career,
         [](test::HeadlessApp&) {
             // `GameManager` here and `Gamemanager` in the parking row are two classes whose names
             // differ only in the case of one letter.
             GameManager* manager = GameManager::Instance.get();
             // A fatal assertion inside the lambda leaves the lambda only; the loop still goes on
             // to the store and log checks.
             ASSERT_NE(manager, nullptr);
             EXPECT_EQ(manager->LevelText->text, "10");
             // Level numbers count from 1 and the array from 0, so level 10 is `Levels[9]`.
             EXPECT_TRUE(manager->Levels[9]->activeSelf()) << "the last level is played";
         }},
        {"Parking", false, 41, 40, Scenes::Parking,
         [](test::HeadlessApp&) {
             Gamemanager* manager = Gamemanager::instance.get();
             ASSERT_NE(manager, nullptr);
             EXPECT_EQ(manager->leverNum->text, "40");
             EXPECT_TRUE(manager->levelGameobj[39]->activeSelf()) << "the last level is played";
         }},
    };
    for (const SavedCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // A new app for each row, so one row's saved values and log lines cannot count towards the
        // next.
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        PreferenceStore& store = app.engine().store();
        // Marks the privacy notice as accepted, so the menu opens without it.
        store.SetInt("Privacy", 1);
        if (c.isFloat)
            store.SetFloat(c.key, float(c.stored));
        else
            store.SetInt(c.key, int(c.stored));
        // The volume is static and carries over between apps. Starting from 0 also means the 1.0
        // expected in the music row has to come from the menu.
        AudioListener::volume = 0;  // as a finished level leaves it
        app.engine().scenes().loadScene(c.scene);
        app.step(10);
        ASSERT_EQ(app.engine().scenes().activeSceneName(), c.scene);
        c.check(app);
        if (c.isFloat)
            EXPECT_FLOAT_EQ(store.GetFloat(c.key), float(c.clamped)) << "saved back";
        else
            EXPECT_EQ(store.GetInt(c.key), int(c.clamped)) << "saved back";
        // Counted after ten frames, so a warning repeated every frame would fail. The quoted key
        // keeps "LevelCompleted" from matching a message about "LevelCompletedparking".
        EXPECT_EQ(app.log().count("saved value of \"" + std::string(c.key) + "\" is out of range"), 1u)
            << "reported once";
    }
}

// The menu takes the listener's volume from the music setting when it opens, whatever the last
// level left it at.
TEST(SavedValues, TheMenuTakesTheListenerVolumeFromTheMusicSetting) {
    // Covers a middle value and both ends of the range; 0 matters because a stored silence must
    // not be taken for a missing setting.
    for (float stored : {0.6f, 0.0f, 1.0f}) {
        SCOPED_TRACE(stored);
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        app.engine().store().SetInt("Privacy", 1);
        app.engine().store().SetFloat("musicVol", stored);
        // Starts the listener well away from the expected value: 0 for 0.6 and 1.0, and 1 for 0.0.
        // A menu that left the volume alone would fail every row.
        AudioListener::volume = stored > 0.5f ? 0.0f : 1.0f;
        app.engine().scenes().loadScene(Scenes::MainMenu);
        app.step(2);
        EXPECT_FLOAT_EQ(AudioListener::volume, stored);
    }
}

}  // namespace
}  // namespace pv
