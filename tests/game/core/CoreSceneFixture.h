#pragma once
// A headless engine whose build list holds the game's scene names (as empty scenes), so that
// scene requests by name can be seen.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/Scenes.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {

class CoreSceneFixture : public ::testing::Test {
protected:
    CoreSceneFixture() {
        auto list = app.engine().scenes().buildList();
        for (const char* name : {Scenes::MainMenu, Scenes::Career, Scenes::Parking, Scenes::FreeRide}) {
            SceneManager::registerBuilder(name, [](Scene&) {});
            list.push_back(name);
        }
        app.engine().scenes().setBuildList(list);
    }
    PreferenceStore& store() { return app.engine().store(); }
    // The scene requested during the last frame ("" when none).
    std::string requested() { return app.engine().scenes().pendingScene(); }

    HeadlessApp app;
};

}  // namespace pv::test
