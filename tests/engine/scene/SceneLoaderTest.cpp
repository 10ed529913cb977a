/*
 * Checks how JSON scene files become object trees, and how faulty ones are refused. The good cases
 * load fixture content and compare objects, component fields, references and prefab overrides with
 * what the files say. The faulty cases write small content folders, expect a SceneFileError that
 * carries a list of problems with file and JSON path, and expect the scene to stay empty. Later
 * tests load through a running engine, tap on UI buttons, and push files past the size and count
 * budgets. A loader reads the tag list and build list when it is constructed, so those files must
 * exist first.
 */
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/scene/ContentFiles.h"
#include "tests/engine/scene/SceneProbe.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;
using pv::test::SceneProbe;
using pv::test::TempDir;
using pv::test::writeFile;

namespace {

// The fixture folder is found through the source path given at build time, so the tests do not
// depend on the working directory.
const std::string kData = std::string(PARVOLO_SOURCE_DIR) + "/tests/data";

// A missing object is recorded as a failure but still returned as null, because fatal assertions
// need a void function. Callers assert on the result before they use it.
SceneObject* at(Scene& s, const std::string& path) {
    SceneObject* o = s.findPath(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return o;
}

// Null gives an empty list, so a missing object ends in a failed size check instead of a crash.
std::vector<SceneProbe*> probes(SceneObject* o) { return o ? o->getComponents<SceneProbe>() : std::vector<SceneProbe*>{}; }

}  // namespace

TEST(SceneLoaderTest, BuildsTheTreeWithEveryKindOfFieldAndResolvesReferencesAfterwards) {
    SceneLoader loader(kData);
    // The scene has no engine behind it: building the tree and resolving its references needs
    // none.
    Scene scene(nullptr, "Fixture", 0);
    std::vector<std::string> files;
    // The third argument collects the files that were read, which is compared at the end of the
    // test.
    loader.loadScene("Fixture", scene, &files);

    SceneObject* world = at(scene, "World");
    SceneObject* bus = at(scene, "World/Bus");
    SceneObject* road = at(scene, "World/Road");
    SceneObject* manager = at(scene, "Manager");
    ASSERT_TRUE(world && bus && road && manager);
    EXPECT_EQ(world->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(world->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(world->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(bus->tag, "Player");
    EXPECT_EQ(bus->layer, 8);
    // Road is switched off in the file, yet it is still found by path here and used as a reference
    // target below.
    EXPECT_FALSE(road->activeSelf());
    EXPECT_TRUE(bus->activeSelf());

    SceneProbe* p = bus->getComponent<SceneProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 4);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "city bus");
    EXPECT_EQ(p->offset, Vector3(0, 1.5f, -2));
    EXPECT_EQ(p->size.x, 3);
    // A hex channel of 80 is 128 of 255; the tolerance absorbs the conversion to float.
    EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-3);
    EXPECT_EQ(p->mode, test::ProbeMode::Drive);
    // "Manager" comes after "World" in the file: references resolve once every object exists.
    EXPECT_EQ(p->target.get(), road);
    // The field's type decides what a reference ends in: target holds the object Road, pivot holds
    // its transform, and other holds the SceneProbe found on Manager.
    EXPECT_EQ(p->pivot.get(), &road->transform());
    EXPECT_EQ(p->other.get(), manager->getComponent<SceneProbe>());
    // The size is asserted before indexing, so a short list fails cleanly.
    ASSERT_EQ(p->items.size(), 2u);
    EXPECT_EQ(p->items[1].get(), manager);
    EXPECT_EQ(p->values.vec(), (std::vector<int>{1, 2, 3}));

    SceneProbe* m = manager->getComponent<SceneProbe>();
    // A component can be loaded switched off, with its fields and bindings still filled in.
    EXPECT_FALSE(m->enabled());
    ASSERT_EQ(m->onFire.size(), 2u);
    // A binding is stored as a target object, an operation name and a typed argument, here an
    // integer 3.
    EXPECT_EQ(m->onFire[0].target.get(), bus);
    EXPECT_EQ(m->onFire[0].op, "Add");
    EXPECT_EQ(m->onFire[0].arg.i, 3);

    SceneObject* lamp = at(scene, "Extra/Lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->tag, "Enemy");
    // The scene file comes first and its include second, both relative to the content folder.
    EXPECT_EQ(files, (std::vector<std::string>{"scenes/Fixture.json", "scenes/parts/Extra.json"}));
}

// Gate A shows the prefab as it stands, and Gate B the same prefab with overrides. Checking both
// in one scene shows that an override changes its own instance and leaves the prefab's other users
// alone.
TEST(SceneLoaderTest, InstanceOverridesWinAndPrefabReferencesStayInsideTheirInstance) {
    SceneLoader loader(kData);
    Scene scene(nullptr, "Prefabs", 1);
    loader.loadScene("Prefabs", scene);

    SceneObject* a = at(scene, "Gate A");
    SceneObject* b = at(scene, "Gate B");
    SceneObject* manager = at(scene, "Manager");
    ASSERT_TRUE(a && b && manager);
    auto pa = probes(a);
    ASSERT_EQ(pa.size(), 1u);
    EXPECT_EQ(pa[0]->count, 1);
    EXPECT_EQ(pa[0]->label, "prefab");
    // The prefab's reference to its own root becomes Gate A here and Gate B below. Resolving it
    // from the scene root, or sharing it between instances, would break one of the two.
    EXPECT_EQ(pa[0]->target.get(), a);
    EXPECT_EQ(pa[0]->pivot.get(), &at(scene, "Gate A/Bar")->transform());

    auto pb = probes(b);
    // The prefab's component comes first and the added one after it, so pb[0] can be compared with
    // pa[0].
    ASSERT_EQ(pb.size(), 2u);  // the prefab's and the one the instance adds
    EXPECT_EQ(pb[0]->count, 7);
    EXPECT_EQ(pb[0]->label, "override");
    EXPECT_EQ(pb[0]->target.get(), b);
    EXPECT_EQ(pb[1]->label, "added");
    // Besides component fields, an instance may replace the tag and the transform of its root and
    // add a child of its own.
    EXPECT_EQ(b->tag, "Enemy");
    EXPECT_EQ(b->transform().localPosition(), Vector3(10, 0, 0));
    EXPECT_NE(scene.findPath("Gate B/Flag"), nullptr);

    SceneObject* bar = at(scene, "Gate B/Bar");
    ASSERT_TRUE(bar);
    // The override reaches a child below the instance root: Bar is switched off and moved in Gate
    // B, while the last check of this group finds Gate A's Bar still on.
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(bar->transform().localPosition(), Vector3(0, 3, 0));
    EXPECT_EQ(bar->getComponent<SceneProbe>()->target.get(), manager);  // written in the scene: from its root
    EXPECT_EQ(bar->getComponent<SceneProbe>()->pivot.get(), &b->transform());  // "." is the instance root
    EXPECT_TRUE(at(scene, "Gate A/Bar")->activeSelf());

    // A prefab of prefabs: its override of an inner instance resolves inside the outer instance.
    SceneObject* left = at(scene, "Pair/Left");
    SceneObject* right = at(scene, "Pair/Right");
    ASSERT_TRUE(left && right);
    // Only Right carries an override. Left keeps the prefab's count of 1 and its reference to
    // itself, which shows that the two inner instances are separate.
    EXPECT_EQ(right->getComponent<SceneProbe>()->count, 5);
    EXPECT_EQ(right->getComponent<SceneProbe>()->target.get(), left);
    EXPECT_EQ(left->getComponent<SceneProbe>()->count, 1);
    EXPECT_EQ(left->getComponent<SceneProbe>()->target.get(), left);
}

// Each kind of broken file is refused with the file and the JSON path of the fault, and nothing of
// it is left in the scene.
struct BrokenCase {
    // The row's name becomes part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* scene;        // content of scenes/Main.json
    const char* file;         // expected file in the message
    // An empty path stands for a fault of the whole document, such as text that is not JSON and so
    // has no element to point to.
    const char* jsonPath;     // expected JSON path
    const char* message;      // expected part of the message
    // A row that needs a second file, such as an include or a prefab, gives its path and text
    // here; the path is relative to the content folder. Left null, no extra file is written.
    const char* extraPath = nullptr;
    const char* extraText = nullptr;
};

// Each row gets its own test, so one failing kind of fault does not hide the others.
class SceneLoaderBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

// Builds a small, valid content folder around one scene text, then loads it. Only the row's own
// files are meant to be at fault, so everything written before them must be accepted by the
// loader.
TEST_P(SceneLoaderBrokenTest, IsRejectedWithItsPath) {
    const BrokenCase& c = GetParam();
    TempDir tmp;
    std::string content = tmp.path() + "/content";
    // Two tags and one layer are all that exist, which is what makes "Playr", "Nope" and the layer
    // "Cars" unknown in the table.
    writeFile(content, "tags.json", R"({"tags": ["Untagged", "Player"], "layers": {"Default": 0}})");
    writeFile(content, "scenes/build.json", R"({"scenes": [{"name": "Main", "file": "Main.json"}]})");
    writeFile(content, "scenes/Main.json", c.scene);
    // Box has a SceneProbe on its root and a bare child, Lid. The override rows rely on both:
    // "Handle" does not exist, "Lid" has no probe, and "." reaches the root's probe.
    writeFile(content, "prefabs/Box.json",
              R"({"name": "Box", "children": [{"name": "Lid"}], "components": [{"component": "SceneProbe"}]})");
    if (c.extraPath) writeFile(content, c.extraPath, c.extraText);

    // The loader is made outside the try block, so a fault in the tag list or build list would not
    // be mistaken for the expected error.
    SceneLoader loader(content);
    Scene scene(nullptr, "Main", 0);
    try {
        loader.loadScene("Main", scene);
        FAIL() << "loaded";
    } catch (const SceneFileError& e) {
        bool found = false;
        // One matching problem is enough. The row does not claim to be the only fault reported,
        // but file, path and message must all belong to the same problem.
        for (const SceneProblem& p : e.problems())
            if (p.file == c.file && p.jsonPath == c.jsonPath && p.message.find(c.message) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << "got:\n" << e.what();
        // The text of the exception must also name the place as "file: path", for example
        // "content/scenes/Main.json: /objects/0/tag".
        EXPECT_NE(std::string(e.what()).find(std::string(c.file) + ": " + c.jsonPath), std::string::npos);
    }
    // Objects built before the fault was met must be gone again, including those in front of the
    // faulty one.
    EXPECT_EQ(scene.objectCount(), 0u);
}

// Joins adjacent string literals, so the argument must be a literal too and not a variable.
#define OBJ(body) "{\"objects\": [" body "]}"
// The fields are spliced in after the component's name, so a non-empty argument has to start with
// a comma. The object A carries the probe at /objects/0/components/0, the path that the rows
// expect; Plain has no component and serves as a target that lacks one.
#define PROBE(fields) OBJ("{\"name\": \"A\", \"components\": [{\"component\": \"SceneProbe\"" fields "}]}, {\"name\": \"Plain\"}")

// The expected file is the one that holds the fault, not the one that was asked for: with
// IncludeCycle, Main includes Loop and Loop includes Main again, so Loop is named. Paths inside a
// prefab start at the prefab's root, as in /components/0/speed, while overrides are reported in
// the scene that wrote them, with "." kept as a path segment. IntOutOfRange uses 3000000000
// because a signed 32-bit integer ends at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneLoaderBrokenTest,
    ::testing::Values(
        BrokenCase{"InvalidJson", "{\"objects\": [", "content/scenes/Main.json", "", "invalid JSON: line 1"},
        BrokenCase{"NoObjects", "{\"things\": []}", "content/scenes/Main.json", "/objects", "needs an \"objects\""},
        BrokenCase{"TooDeep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                   "content/scenes/Main.json", "", "nested deeper"},
        BrokenCase{"UnknownObjectKey", OBJ("{\"name\": \"A\", \"childs\": []}"), "content/scenes/Main.json",
                   "/objects/0/childs", "unknown key"},
        BrokenCase{"NameWithSlash", OBJ("{\"name\": \"A/B\"}"), "content/scenes/Main.json", "/objects/0/name",
                   "without '/'"},
        BrokenCase{"UnknownTag", OBJ("{\"name\": \"A\", \"tag\": \"Playr\"}"), "content/scenes/Main.json",
                   "/objects/0/tag", "unknown tag \"Playr\""},
        BrokenCase{"UnknownLayer", OBJ("{\"name\": \"A\", \"layer\": \"Cars\"}"), "content/scenes/Main.json",
                   "/objects/0/layer", "unknown layer"},
        BrokenCase{"BadTransform", OBJ("{\"name\": \"A\", \"transform\": {\"position\": [1, 2]}}"),
                   "content/scenes/Main.json", "/objects/0/transform/position", "expected [x, y, z]"},
        BrokenCase{"UnknownComponent", OBJ("{\"name\": \"A\", \"components\": [{\"component\": \"Nope\"}]}"),
                   "content/scenes/Main.json", "/objects/0/components/0/component", "unknown component type \"Nope\""},
        BrokenCase{"UnknownField", PROBE(", \"colour\": 1"), "content/scenes/Main.json",
                   "/objects/0/components/0/colour", "SceneProbe has no field \"colour\""},
        BrokenCase{"WrongType", PROBE(", \"count\": \"four\""), "content/scenes/Main.json",
                   "/objects/0/components/0/count", "expected an integer"},
        BrokenCase{"IntOutOfRange", PROBE(", \"count\": 3000000000"), "content/scenes/Main.json",
                   "/objects/0/components/0/count", "32-bit"},
        BrokenCase{"UnknownEnumName", PROBE(", \"mode\": \"Fly\""), "content/scenes/Main.json",
                   "/objects/0/components/0/mode", "one of Walk, Drive"},
        BrokenCase{"StaticField", PROBE(", \"calls\": 2"), "content/scenes/Main.json",
                   "/objects/0/components/0/calls", "static"},
        BrokenCase{"MissingPath", PROBE(", \"target\": \"Nowhere\""), "content/scenes/Main.json",
                   "/objects/0/components/0/target", "no object at path \"Nowhere\""},
        BrokenCase{"EmptyPath", PROBE(", \"target\": \"\""), "content/scenes/Main.json",
                   "/objects/0/components/0/target", "empty path"},
        BrokenCase{"AmbiguousPath",
                   OBJ("{\"name\": \"A\", \"components\": [{\"component\": \"SceneProbe\", \"target\": \"Row/Seat\"}]},"
                       "{\"name\": \"Row\", \"children\": [{\"name\": \"Seat\"}, {\"name\": \"Seat\"}]}"),
                   "content/scenes/Main.json", "/objects/0/components/0/target", "names 2 objects"},
        BrokenCase{"ComponentMissingOnTarget", PROBE(", \"other\": \"Plain\""), "content/scenes/Main.json",
                   "/objects/0/components/0/other", "no component"},
        BrokenCase{"BadArrayElement", PROBE(", \"items\": [\"Plain\", 5]"), "content/scenes/Main.json",
                   "/objects/0/components/0/items", "[1]"},
        BrokenCase{"UnknownOperation",
                   PROBE(", \"onFire\": [{\"target\": \"A\", \"component\": \"SceneProbe\", \"op\": \"Jump\"}]"),
                   "content/scenes/Main.json", "/objects/0/components/0/onFire", "no operation \"Jump\""},
        BrokenCase{"WrongArgument",
                   PROBE(", \"onFire\": [{\"target\": \"A\", \"component\": \"SceneProbe\", \"op\": \"Add\", \"arg\": \"x\"}]"),
                   "content/scenes/Main.json", "/objects/0/components/0/onFire", "argument must be"},
        BrokenCase{"MissingInclude", OBJ("{\"include\": \"parts/None.json\"}"), "content/scenes/Main.json",
                   "/objects/0/include", "could not include"},
        BrokenCase{"IncludeOutsideContent", OBJ("{\"include\": \"../tags.json\"}"), "content/scenes/Main.json",
                   "/objects/0/include", "inside content/scenes"},
        BrokenCase{"IncludeCycle", OBJ("{\"include\": \"parts/Loop.json\"}"), "content/scenes/parts/Loop.json",
                   "/objects/0/include", "includes itself", "scenes/parts/Loop.json",
                   "{\"objects\": [{\"include\": \"Main.json\"}]}"},
        BrokenCase{"FaultInsideInclude", OBJ("{\"include\": \"parts/Bad.json\"}"), "content/scenes/parts/Bad.json",
                   "/objects/0/tag", "unknown tag", "scenes/parts/Bad.json",
                   "{\"objects\": [{\"name\": \"B\", \"tag\": \"Nope\"}]}"},
        BrokenCase{"UnknownPrefab", OBJ("{\"prefab\": \"Crate\"}"), "content/scenes/Main.json", "/objects/0/prefab",
                   "could not read prefab"},
        BrokenCase{"FaultInsidePrefab", OBJ("{\"prefab\": \"Bad\"}"), "content/prefabs/Bad.json",
                   "/components/0/speed", "expected a number", "prefabs/Bad.json",
                   "{\"name\": \"Bad\", \"components\": [{\"component\": \"SceneProbe\", \"speed\": true}]}"},
        BrokenCase{"PrefabContainsItself", OBJ("{\"prefab\": \"Loop\"}"), "content/prefabs/Loop.json",
                   "/children/0/prefab", "contains itself", "prefabs/Loop.json",
                   "{\"name\": \"L\", \"children\": [{\"prefab\": \"Loop\"}]}"},
        BrokenCase{"OverrideOfMissingObject", OBJ("{\"prefab\": \"Box\", \"overrides\": {\"Handle\": {}}}"),
                   "content/scenes/Main.json", "/objects/0/overrides/Handle", "no object \"Handle\""},
        BrokenCase{"OverrideOfMissingComponent",
                   OBJ("{\"prefab\": \"Box\", \"overrides\": {\"Lid\": {\"components\": {\"SceneProbe\": {}}}}}"),
                   "content/scenes/Main.json", "/objects/0/overrides/Lid/components/SceneProbe", "no component"},
        BrokenCase{"OverrideOfUnknownField",
                   OBJ("{\"prefab\": \"Box\", \"overrides\": {\".\": {\"components\": {\"SceneProbe\": {\"sped\": 1}}}}}"),
                   "content/scenes/Main.json", "/objects/0/overrides/./components/SceneProbe/sped", "no field"},
        BrokenCase{"MissingPathInOverride",
                   OBJ("{\"prefab\": \"Box\", \"overrides\": {\".\": {\"components\": {\"SceneProbe\": {\"target\": \"Lid/X\"}}}}}"),
                   "content/scenes/Main.json", "/objects/0/overrides/./components/SceneProbe/target",
                   "no object at path \"Lid/X\""}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

TEST(SceneLoaderTest, ReportsEveryFaultOfAFileNotJustTheFirst) {
    SceneLoader loader(kData);
    Scene scene(nullptr, "x", 0);
    try {
        // One fault lies in a value, since 1.5 is no integer, and the other in a reference to a
        // missing object. Both must be reported, so the bad value may not end the load before
        // references are checked. The file name serves only to label the problems.
        loader.loadText(PROBE(", \"count\": 1.5, \"target\": \"Nowhere\"") , "inline.json", scene);
        FAIL();
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.problems().size(), 2u) << e.what();
    }
}

TEST(SceneLoaderTest, BrokenTagsOrBuildListAreRefused) {
    TempDir tmp;
    writeFile(tmp.path(), "tags.json", R"({"tags": ["Player"]})");
    EXPECT_THROW(SceneLoader{tmp.path()}, SceneFileError);  // no "Untagged"
    // The tag list is repaired first, so the next two refusals come from the build list: one for
    // an absolute file path, one for a scene name used twice.
    writeFile(tmp.path(), "tags.json", R"({"tags": ["Untagged"]})");
    writeFile(tmp.path(), "scenes/build.json", R"({"scenes": [{"name": "A", "file": "/etc/passwd"}]})");
    EXPECT_THROW(SceneLoader{tmp.path()}, SceneFileError);
    writeFile(tmp.path(), "scenes/build.json",
              R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "A", "file": "B.json"}]})");
    EXPECT_THROW(SceneLoader{tmp.path()}, SceneFileError);
}

// Runs three scenes through one engine: a good one, one with a fault in its second object, and one
// whose file does not exist. After each failed load the good scene must still be the active one.
TEST(SceneLoaderTest, LoadSceneBuildsFilesThroughTheEngineAndABrokenOneLeavesTheOldSceneRunning) {
    TempDir tmp;
    writeFile(tmp.path(), "tags.json", R"({"tags": ["Untagged"]})");
    writeFile(tmp.path(), "scenes/build.json",
              R"({"scenes": [{"name": "Good", "file": "Good.json"}, {"name": "Broken", "file": "Broken.json"},
                             {"name": "Absent", "file": "Absent.json"}]})");
    writeFile(tmp.path(), "scenes/Good.json", R"({"objects": [{"name": "Ok"}]})");
    writeFile(tmp.path(), "scenes/Broken.json", R"({"objects": [{"name": "Half"}, {"name": "B", "tag": "Nope"}]})");
    HeadlessApp app;
    // Installing the content succeeds although one listed file is faulty and one is absent. Such
    // faults come up only when the scene is loaded.
    installContent(app.engine(), tmp.path());
    EXPECT_EQ(app.engine().scenes().buildList(), (std::vector<std::string>{"Good", "Broken", "Absent"}));
    app.engine().scenes().loadScene(0);
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "Good");
    // Asserted because the later checks mean little unless the good scene is really running.
    ASSERT_NE(app.engine().find("Ok"), nullptr);

    app.engine().scenes().loadScene("Broken");
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "Good");
    // "Half" is valid by itself, so finding it would mean that part of the broken scene had
    // reached the engine.
    EXPECT_EQ(app.engine().findPath("Half"), nullptr);
    // The engine does not throw here; the log is where the file and JSON path can be found.
    EXPECT_TRUE(app.log().contains("Broken.json: /objects/1/tag"));

    app.engine().scenes().loadScene("Absent");
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "Good");
    EXPECT_TRUE(app.log().contains("Absent.json: no such file"));
}

TEST(SceneLoaderTest, ATapAtAButtonsScreenPointCallsItsBoundOperationWithItsArgument) {
    HeadlessApp app;
    installContent(app.engine(), kData);
    app.engine().scenes().loadScene("Menu");
    app.step();
    UiSystem* ui = UiSystem::of(app.engine());
    ASSERT_NE(ui, nullptr);
    SceneProbe* receiver = app.engine().findPath("Receiver")->getComponent<SceneProbe>();
    // Press and release share pointer id 1 and the same point, with a step after each so that the
    // UI handles them in separate frames.
    auto tapAt = [&](Vector2 p) {
        app.engine().input().pointer({PointerEvent::Type::Down, 1, p});
        app.step();
        app.engine().input().pointer({PointerEvent::Type::Up, 1, p});
        app.step();
    };
    auto play = ui->screenPointOf(*app.engine().findPath("Canvas/Play"));
    ASSERT_TRUE(play.has_value());
    // The expected x is 240, the middle of the screen at 640 less an offset of 400.
    EXPECT_NEAR(play->x, 640 - 400, 1e-3);
    tapAt(*play);
    // This is the baseline for the rest of the test: the count must still be 5 after each later
    // tap.
    EXPECT_EQ(receiver->count, 5);
    // Not interactable, or covered by another graphic: nothing happens.
    tapAt(*ui->screenPointOf(*app.engine().findPath("Canvas/Locked")));
    // Both points are used without a check, because a locked or covered button still has a screen
    // point. It is the tap that must have no effect.
    tapAt(*ui->screenPointOf(*app.engine().findPath("Canvas/Covered")));
    EXPECT_EQ(receiver->count, 5);
    // Hidden: no screen point, and a tap where it would be reaches nothing.
    EXPECT_FALSE(ui->screenPointOf(*app.engine().findPath("Canvas/Hidden")).has_value());
    // The place is written out by hand, since a hidden button yields no point to tap.
    tapAt({640 + 100, 360});
    EXPECT_EQ(receiver->count, 5);
}

// Files that fan out (includes or prefabs used ten times a level) or are simply huge are refused
// within the scene's budget, with one problem naming it, instead of building until memory runs out.
TEST(SceneLoaderBudget, FilesThatFanOutOrAreHugeAreRefusedWithinTheBudget) {
    // Writes ten files numbered 0 to 9, where each of the first nine refers ten times to the next
    // and the last holds the leaf. Expanded in full, file 0 would lead to 10^9 leaves from a few
    // small files. The folder argument is really a path prefix: "scenes/f" gives scenes/f0.json,
    // and "prefabs/P" gives prefabs/P0.json.
    auto fanOut = [](const std::string& content, const std::string& folder, const std::string& leaf, bool prefabs) {
        for (int i = 0; i < 9; ++i) {
            // Prefabs are named without an extension and includes with one, so the two kinds of
            // reference differ in more than the key.
            std::string next = prefabs ? R"({"prefab": "P)" + std::to_string(i + 1) + R"("})"
                                       : R"({"include": "f)" + std::to_string(i + 1) + R"(.json"})";
            std::string list;
            for (int k = 0; k < 10; ++k) list += (k ? ", " : "") + next;
            writeFile(content, folder + std::to_string(i) + ".json",
                      prefabs ? R"({"name": "P", "children": [)" + list + "]}" : R"({"objects": [)" + list + "]}");
        }
        writeFile(content, folder + "9.json", leaf);
    };
    // 40 MiB fits under the limit of 64 once but not twice, so the row that includes it twice
    // tests the total read for a scene and not the size of one file. It also shows that a repeated
    // file counts each time.
    const std::string big(40 << 20, 'x');
    struct Case {
        const char* name;
        std::function<void(const std::string& content)> write;
        // Part of the message that names which budget was exceeded. The includes of nothing never
        // add an object, so that row passes only if includes count towards the budget as well.
        std::string says;
    } cases[] = {
        {"includes of one object each",
         [&](const std::string& c) {
             fanOut(c, "scenes/f", R"({"objects": [{"name": "x"}]})", false);
             writeFile(c, "scenes/Main.json", R"({"objects": [{"include": "f0.json"}]})");
         },
         "more than 200000 objects and includes"},
        {"includes of nothing",
         [&](const std::string& c) {
             fanOut(c, "scenes/f", R"({"objects": []})", false);
             writeFile(c, "scenes/Main.json", R"({"objects": [{"include": "f0.json"}]})");
         },
         "more than 200000 objects and includes"},
        {"prefabs in prefabs",
         [&](const std::string& c) {
             fanOut(c, "prefabs/P", R"({"name": "Leaf"})", true);
             writeFile(c, "scenes/Main.json", R"({"objects": [{"prefab": "P0"}]})");
         },
         "more than 200000 objects and includes"},
        {"a large include used twice",
         [&](const std::string& c) {
             writeFile(c, "scenes/Big.json", R"({"//": ")" + big + R"(", "objects": []})");
             writeFile(c, "scenes/Main.json", R"({"objects": [{"include": "Big.json"}, {"include": "Big.json"}]})");
         },
         "the scene reads more than 64 MiB of files"},
        {"a file past the size cap",
         [&](const std::string& c) {
             writeFile(c, "scenes/Main.json", "");
             // Growing an empty file avoids writing 64 MiB by hand. The added bytes are zeros and
             // no JSON, so the expected message also shows that the size is reported rather than a
             // parse error.
             std::filesystem::resize_file(c + "/scenes/Main.json", SceneLoader::maxBytes + 1);
         },
         "larger than 64 MiB"},
    };
    // Each row works in a fresh folder, so files from an earlier fan-out cannot be picked up by a
    // later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string content = tmp.path() + "/content";
        writeFile(content, "tags.json", R"({"tags": ["Untagged"]})");
        writeFile(content, "scenes/build.json", R"({"scenes": [{"name": "Main", "file": "Main.json"}]})");
        c.write(content);
        SceneLoader loader(content);
        Scene scene(nullptr, "Main", 0);
        try {
            loader.loadScene("Main", scene);
            // A non-fatal failure lets the remaining rows run.
            ADD_FAILURE() << "loaded " << scene.objectCount() << " objects";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // Without such a bound, every reference left over when the budget ran out could add a
            // problem of its own.
            EXPECT_LE(e.problems().size(), 2u) << e.what();
        }
        // Whatever was built before the budget ran out has to be removed again.
        EXPECT_EQ(scene.objectCount(), 0u);
    }
}

// The counterpart of the TooDeep row: the depth limit must look at real nesting and skip the
// contents of strings.
TEST(SceneLoaderBudget, BracketsInsideStringsDoNotCountAsNesting) {
    Scene scene(nullptr, "Main", 0);
    SceneLoader loader(kData);
    // The name is 300 opening brackets, an escaped quote and three braces. A scan that took the
    // escaped quote for the end of the string would count the braces after it, so this covers both
    // string tracking and escapes.
    loader.loadText(R"({"objects": [{"name": ")" + std::string(300, '[') + R"(\"{{{"}]})", "deep.json", scene);
    EXPECT_EQ(scene.objectCount(), 1u);
}
