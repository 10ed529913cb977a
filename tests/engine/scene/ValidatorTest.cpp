/*
 * Checks scene validation at three levels: a scene loaded by name, a scene built in code, and a
 * whole content folder. Problems are compared as full text and in order, so rewording a message or
 * changing the order in which problems are reported fails these tests.
 */
#include "engine/scene/Validator.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/ContentFiles.h"
#include "tests/engine/scene/SceneProbe.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::TempDir;
using pv::test::writeFile;

namespace {

const std::string kData = std::string(PARVOLO_SOURCE_DIR) + "/tests/data";

std::vector<std::string> lines(const std::vector<SceneProblem>& ps) {
    std::vector<std::string> out;
    for (const auto& p : ps) out.push_back(p.text());
    return out;
}

}  // namespace

TEST(ValidatorTest, FindsUnsetReferencesAndBindingsToMissingComponentsByObjectPath) {
    SceneLoader loader(kData);
    Engine engine;
    std::vector<SceneProblem> out;
    validateBuildScene(loader, engine, "Unset", out);
    // "spare" is optional and stays unmentioned.
    EXPECT_EQ(lines(out), (std::vector<std::string>{
                              "data/scenes/Unset.json (object Holder/Probe): SceneProbe.pivot is not set",
                              "data/scenes/Unset.json (object Holder/Probe): SceneProbe.items[1] is not set",
                              "data/scenes/Unset.json (object Holder/Probe): SceneProbe.onFire[0]: no component "
                              "SceneProbe on Holder",
                          }));
}

TEST(ValidatorTest, CleanFixturesHaveNoProblems) {
    SceneLoader loader(kData);
    Engine engine;
    for (const char* name : {"Fixture", "Prefabs", "Menu"}) {
        // A fresh list for each scene, so that a failure names the scene it came from.
        std::vector<SceneProblem> out;
        validateBuildScene(loader, engine, name, out);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // reached with an empty list.
        EXPECT_TRUE(out.empty()) << name << ": " << lines(out).front();
    }
}

TEST(ValidatorTest, TagsSetInCodeOutsideTheListAreReported) {
    Scene scene(nullptr, "S", 0);
    scene.createObject("A")->tag = "Player";
    // B is created under A, which gives the path "A/B" in the message. "Player" on A is in the
    // built-in list, so only the misspelt tag is reported.
    scene.createObject("B", scene.findPath("A"))->tag = "Playr";
    std::vector<SceneProblem> out;
    validateScene(scene, TagList::builtin(), "s.json", out);
    EXPECT_EQ(lines(out), (std::vector<std::string>{"s.json (object A/B): unknown tag \"Playr\" (not in tags.json)"}));
}

TEST(ValidatorTest, ContentReportListsLoadErrorsMissingFilesAndSceneFilesNobodyUses) {
    TempDir tmp;
    // The folder's own name matters: reported paths start with it, as in "content/scenes/B.json",
    // and not with the temporary directory.
    std::string c = tmp.path() + "/content";
    writeFile(c, "tags.json", R"({"tags": ["Untagged"]})");
    // C.json is listed here but not written below, which gives the "no such file" problem.
    writeFile(c, "scenes/build.json", R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "B", "file": "B.json"},
                                                      {"name": "C", "file": "C.json"}]})");
    // Used.json is missing from build.json but reached through this include, so it counts as used;
    // Old.json is reached by neither way and is reported.
    writeFile(c, "scenes/A.json", R"({"objects": [{"include": "parts/Used.json"}]})");
    writeFile(c, "scenes/parts/Used.json", R"({"objects": [{"name": "U"}]})");
    writeFile(c, "scenes/B.json", R"({"objects": [{"name": "X", "tag": "Nope"}]})");
    writeFile(c, "scenes/Old.json", R"({"objects": []})");
    SceneLoader loader(c);
    Engine engine;
    ContentReport r = validateContent(loader, engine);
    // B and C stay in the list of scenes although each has a problem.
    EXPECT_EQ(r.scenes, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lines(r.problems), (std::vector<std::string>{
                                     "content/scenes/B.json: /objects/0/tag (object X): unknown tag \"Nope\" (not in tags.json)",
                                     "content/scenes/C.json: no such file",
                                     "content/scenes/Old.json: not in build.json and not included by any scene of it",
                                 }));
}
