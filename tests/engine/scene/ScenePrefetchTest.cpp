// Reading a scene ahead: what a load builds from a prefetch is what it builds without one, a broken
// file fails the load (not the prefetch) with the same message, a prefetch nobody loads is dropped,
// and no thread of it outlives the engine.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "game/autopilot/Recording.h"
#include "game/core/Keys.h"
#include "game/core/Scenes.h"
#include "game/core/Startloading.h"
#include "tests/engine/scene/ContentFiles.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;
using pv::test::TempDir;
using pv::test::writeFile;

namespace {

const std::string kGameContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

// Threads of this process now.
int threadCount() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// Every object of the active scene in order: its path, header, pose and component types.
std::string describe(Engine& engine) {
    std::ostringstream out;
    engine.activeScene()->forEach([&](SceneObject& o) {
        const Vector3 p = o.transform().localPosition();
        out << o.path() << " " << o.tag.str() << " " << o.layer << " " << o.activeSelf() << " " << p.x << "," << p.y << ","
            << p.z << ":";
        for (const auto& c : o.components()) out << " " << c->typeName() << (c->enabled() ? "" : "(off)");
        out << "\n";
        return true;
    });
    return out.str();
}

// A content folder with "Main" (three includes, one of them using a prefab twice) and "Side".
class ScenePrefetchTest : public ::testing::Test {
protected:
    ScenePrefetchTest() { writeContent(); }
    void writeContent() {
        writeFile(dir.path(), "scenes/build.json",
                  R"({"scenes": [{"name": "Main", "file": "Main.json"}, {"name": "Side", "file": "Side.json"}]})");
        writeFile(dir.path(), "scenes/Main.json",
                  R"({"objects": [{"name": "Root", "children": [{"include": "parts/A.json"}]},
                     {"include": "parts/B.json"}, {"include": "parts/C.json"}]})");
        writeFile(dir.path(), "scenes/parts/A.json", R"({"objects": [{"name": "A", "transform": {"position": [1, 2, 3]}}]})");
        writeFile(dir.path(), "scenes/parts/B.json",
                  R"({"objects": [{"prefab": "Lamp", "name": "Lamp1"}, {"prefab": "Lamp", "name": "Lamp2",
                     "transform": {"position": [4, 0, 0]}}]})");
        writeFile(dir.path(), "scenes/parts/C.json", R"({"objects": [{"name": "C", "active": false}]})");
        writeFile(dir.path(), "prefabs/Lamp.json", R"({"name": "Lamp", "children": [{"name": "Bulb"}]})");
        writeFile(dir.path(), "scenes/Side.json", R"({"objects": [{"name": "Side"}]})");
    }
    // An engine on the folder, in scene "Side".
    std::unique_ptr<HeadlessApp> start() {
        auto app = std::make_unique<HeadlessApp>();
        installContent(app->engine(), dir.path());
        app->engine().scenes().loadScene("Side");
        app->step();
        return app;
    }
    // The error lines an engine logged.
    static std::string errors(HeadlessApp& app) {
        std::string out;
        for (const auto& l : app.log().lines())
            if (l.level == Log::Level::Error) out += l.text + "\n";
        return out;
    }

    TempDir dir;
};

TEST_F(ScenePrefetchTest, ALoadFromAPrefetchBuildsWhatADirectLoadBuilds) {
    auto direct = start();
    direct->engine().scenes().loadScene("Main");
    direct->step();

    auto ahead = start();
    ahead->engine().scenes().prefetchScene("Main");
    EXPECT_EQ(ahead->engine().scenes().prefetchedScene(), "Main");
    ahead->step(3);  // the old scene plays on meanwhile
    EXPECT_EQ(ahead->engine().scenes().activeSceneName(), "Side");
    ahead->engine().scenes().loadScene("Main");
    ahead->step();

    ASSERT_EQ(ahead->engine().scenes().activeSceneName(), "Main");
    EXPECT_EQ(describe(ahead->engine()), describe(direct->engine()));
    EXPECT_NE(describe(direct->engine()).find("Lamp2/Bulb"), std::string::npos);
    EXPECT_EQ(ahead->engine().scenes().prefetchedScene(), "");
    EXPECT_EQ(errors(*ahead), "");
}

TEST_F(ScenePrefetchTest, ABrokenFileFailsTheLoadWithTheDirectLoadsMessageAndTheOldSceneStays) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"bad JSON in an include", "scenes/parts/B.json", R"({"objects": [{"name": )"},
        {"the scene's own file", "scenes/Main.json", R"({"objects": [}")"},
        {"a missing prefab", "prefabs/Lamp.json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeContent();
        if (*c.text) writeFile(dir.path(), c.file, c.text);
        else std::filesystem::remove(std::filesystem::path(dir.path()) / c.file);

        auto direct = start();
        direct->engine().scenes().loadScene("Main");
        direct->step();
        const std::string expected = errors(*direct);
        ASSERT_NE(expected.find("could not load scene \"Main\""), std::string::npos) << expected;

        auto ahead = start();
        ahead->engine().scenes().prefetchScene("Main");
        ahead->step(3);
        EXPECT_EQ(errors(*ahead), "") << "a prefetch reports nothing by itself";
        ahead->engine().scenes().loadScene("Main");
        ahead->step();
        EXPECT_EQ(errors(*ahead), expected);
        EXPECT_EQ(ahead->engine().scenes().activeSceneName(), "Side");
        EXPECT_NE(ahead->engine().findPath("Side"), nullptr);
        ahead->step(2);  // and it goes on running
        EXPECT_EQ(ahead->engine().scenes().activeSceneName(), "Side");
    }
}

TEST_F(ScenePrefetchTest, APrefetchIsDroppedByALoadOfAnotherSceneOrAnotherPrefetch) {
    auto app = start();
    SceneManager& scenes = app->engine().scenes();
    scenes.prefetchScene("Main");
    scenes.prefetchScene("Side");
    EXPECT_EQ(scenes.prefetchedScene(), "Side");
    scenes.prefetchScene("Main");
    scenes.loadScene("Side");  // the player went elsewhere
    app->step();
    EXPECT_EQ(scenes.prefetchedScene(), "");
    EXPECT_EQ(scenes.activeSceneName(), "Side");
    EXPECT_EQ(app->engine().findPath("Root"), nullptr);
    // A scene built by code, or one not in the build list, is not read ahead.
    scenes.prefetchScene("Nowhere");
    EXPECT_EQ(scenes.prefetchedScene(), "");
    SceneManager::registerBuilder("Coded", [](Scene&) {});
    scenes.setBuildList({"Main", "Side", "Coded"});
    scenes.prefetchScene("Coded");
    EXPECT_EQ(scenes.prefetchedScene(), "");
    // A load of a code-built scene drops one too.
    scenes.prefetchScene("Main");
    scenes.loadScene("Coded");
    app->step();
    EXPECT_EQ(scenes.prefetchedScene(), "");
    EXPECT_EQ(scenes.activeSceneName(), "Coded");
}

TEST_F(ScenePrefetchTest, NoThreadOutlivesTheEngine) {
    // Enough to read that the threads are likely still at it when the engine goes.
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 40; ++i) {
        std::string big = R"({"objects": [)";
        for (int k = 0; k < 300; ++k) big += std::string(k ? "," : "") + R"({"name": "O)" + std::to_string(k) + "\"}";
        writeFile(dir.path(), "scenes/many/F" + std::to_string(i) + ".json", big + "]}");
        many += std::string(i ? "," : "") + R"({"include": "many/F)" + std::to_string(i) + R"(.json"})";
    }
    writeFile(dir.path(), "scenes/Main.json", many + "]}");
    const int before = threadCount();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 3; ++round) {
        auto app = start();
        app->engine().scenes().prefetchScene("Main");
        if (round == 1) {  // loaded: its threads go on freeing the parsed files
            app->engine().scenes().loadScene("Main");
            app->step();
            EXPECT_EQ(app->engine().scenes().activeSceneName(), "Main");
        }
        if (round == 2) app->engine().shutdown();
        app.reset();
        EXPECT_EQ(threadCount(), before) << "round " << round;
    }
}

// The real menu: the loading bar reads the gameplay scene ahead as soon as it shows, and the
// scene it then opens plays as one loaded directly does.
TEST(ScenePrefetchGame, TheLoadingBarReadsTheParkingSceneAheadAndItPlaysAsADirectLoad) {
    // The game's content, and a player who chose parking level 3.
    auto parkingPlayer = [](HeadlessApp& app) {
        installContent(app.engine(), kGameContent);
        for (auto [key, value] : {std::pair{"Privacy", 1}, {"Mode", 2}, {"Parking", 3}})
            app.engine().store().SetInt(key, value);
    };
    HeadlessApp viaBar;
    parkingPlayer(viaBar);
    viaBar.engine().scenes().loadScene(Scenes::MainMenu);
    viaBar.step(2);
    SceneObject* panel = nullptr;
    viaBar.engine().activeScene()->forEach([&](SceneObject& o) {
        if (o.getComponent<Startloading>()) panel = &o;
        return !panel;
    });
    ASSERT_NE(panel, nullptr);
    panel->setActive(true);
    viaBar.step();
    EXPECT_EQ(viaBar.engine().scenes().prefetchedScene(), Scenes::Parking);
    for (int i = 0; i < 600 && viaBar.engine().scenes().activeSceneName() != Scenes::Parking; ++i) viaBar.step();
    ASSERT_EQ(viaBar.engine().scenes().activeSceneName(), Scenes::Parking);
    const std::string built = describe(viaBar.engine());

    HeadlessApp direct;
    parkingPlayer(direct);
    direct.engine().scenes().loadScene(Scenes::Parking);
    direct.step();
    EXPECT_EQ(describe(direct.engine()), built);
}

}  // namespace
