// Every scene of the game's build list loads and validates clean, and starts in a headless engine;
// no scene file is left out of the build list unnoticed.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;

namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

std::vector<std::string> buildListScenes() {
    try {
        return SceneLoader(kContent).sceneNames();
    } catch (const SceneFileError&) {
        return {"<broken build list>"};  // the test of that name reports why
    }
}

std::string joined(const std::vector<SceneProblem>& ps) {
    std::string s;
    for (const auto& p : ps) s += p.text() + "\n";
    return s;
}

}  // namespace

class ContentSceneTest : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ContentSceneTest);

TEST_P(ContentSceneTest, LoadsValidatesAndStarts) {
    SceneLoader loader(kContent);  // throws (and fails) on a broken build list or tag list
    std::vector<SceneProblem> problems;
    {
        Engine engine;
        validateBuildScene(loader, engine, GetParam(), problems);
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);

    test::HeadlessApp app;
    installContent(app.engine(), kContent);
    app.engine().scenes().loadScene(GetParam());
    app.step(3);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(BuildList, ContentSceneTest, ::testing::ValuesIn(buildListScenes()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n;
                             for (char c : i.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST(ContentTest, TagListBuildListAndEverySceneFileAreInOrder) {
    SceneLoader loader(kContent);
    for (const char* tag : {"Untagged", "MainCamera", "Player", "Enemy", "StartPoint", "EndPoint", "Destination",
                            "Ground", "star", "lift", "midbreaker", "Water", "WaterPipe", "HandleTrigger", "Man",
                            "Vehicle", "Traffic", "Car"})
        EXPECT_TRUE(loader.tags().hasTag(tag)) << tag;
    Engine engine;
    ContentReport r = validateContent(loader, engine);
    EXPECT_TRUE(r.problems.empty()) << joined(r.problems);
}
