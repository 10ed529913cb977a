#pragma once
// The real career scene ("SampleScene 1") from the content folder, loaded at a chosen level and
// bus, with a few lookups the scene tests share.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/career/CountdownScript.h"
#include "game/career/GameManager.h"
#include "game/core/Scenes.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {

class CareerScene : public ::testing::Test {
  public:
    static inline const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

    static std::string levelName(int level) {
        char buf[24];  // room for any int: GCC warns (-Wformat-truncation) otherwise
        std::snprintf(buf, sizeof buf, "Level%02d", level);
        return buf;
    }
    void load(int level, int bus = 0, int unlocked = -1) {
        installContent(app.engine(), kContent);
        store().SetInt("Level", level);
        store().SetInt("Cars", bus);
        store().SetInt("LevelCompleted", unlocked < 0 ? level : unlocked);
        store().SetFloat("musicVol", 1);
        store().SetFloat("CurVol", 1);
        app.engine().scenes().loadScene(Scenes::Career);
        app.step();
        ASSERT_EQ(app.engine().scenes().activeSceneName(), Scenes::Career);
        gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
    }
    // Closes the instructions through their button, as the player's tap does.
    void start() {
        auto* b = find("Panels/Instructions/Card/Start")->getComponent<Button>();
        ASSERT_NE(b, nullptr);
        b->click();
    }
    SceneObject* find(const std::string& path) { return app.engine().findPath(path); }
    bool shown(const std::string& path) {
        SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    float countdownFill() { return find("HUD/Timer/Fill")->getComponent<Image>()->fillAmount(); }
    PreferenceStore& store() { return app.engine().store(); }

    HeadlessApp app;
    GameManager* gm = nullptr;
};

}  // namespace pv::test
