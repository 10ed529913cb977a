// The real parvolo binary: --headless --script and --check, end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/scene/ContentFiles.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RunBinary.h"

namespace {

// Root of the fixtures: the runs below take their content from its binary folder and their scripts
// from its scripts folder.
const std::string kData = std::string(PARVOLO_SOURCE_DIR) + "/tests/data";

using pv::test::RunResult;

// Builds the argument line for a scripted run. Each path is wrapped in single quotes so that
// spaces don't split it, which means a path must not contain a single quote itself. Callers may
// append further options to the result.
std::string script(const std::string& name, const std::string& dataDir) {
    return "--headless --content '" + kData + "/binary' --data-dir '" + dataDir + "' --script '" + kData +
           "/scripts/" + name + "'";
}

}  // namespace

// Runs two scripts in turn on one data folder, so the store written by the first process is there
// for the second.
TEST(ScriptRunnerBinaryTest, AScriptOfEveryCommandPassesAndItsStoreIsSaved) {
    pv::test::TempDir dir;
    RunResult r = pv::test::runBinaryLine(script("every_command.txt", dir.path()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("FAIL"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warning: animation event Opened on Door has no receiver\n"), std::string::npos)
        << r.output;
    // Pins the dumped store as text, so the order of the keys and the way numbers are printed
    // matter as well as the values.
    EXPECT_NE(r.output.find("{\"Cash\":250,\"Name\":\"Big Bus\",\"Volume\":0.75}\n"), std::string::npos)
        << r.output;
    // These totals belong to every_command.txt: adding a command there, or a wait that runs more
    // frames, means changing them here.
    EXPECT_NE(r.output.find("script: passed, 36 commands, 51 frames, 0 failed\n"), std::string::npos)
        << r.output;

    // The next run reads what the first one saved; failed expectations exit 1 with their lines.
    RunResult again = pv::test::runBinaryLine(script("failing.txt", dir.path()));
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find("FAIL line 1: expected Canvas/Panel to be active, it is inactive\n"),
              std::string::npos)
        << again.output;
    EXPECT_NE(again.output.find("FAIL line 2: tap Canvas/Secret: the object is hidden\n"), std::string::npos)
        << again.output;
    // An absence proves something here only together with the two checks above, which show that
    // failures are printed in this form.
    EXPECT_EQ(again.output.find("FAIL line 3"), std::string::npos) << again.output;
}

// Status 2 means that the script never ran properly: a line that doesn't parse, a script file that
// isn't there, or an unknown start scene. Status 1 is kept for scripts that ran and had failed
// expectations.
TEST(ScriptRunnerBinaryTest, AScriptThatCannotRunExitsTwo) {
    pv::test::TempDir dir;
    RunResult bad = pv::test::runBinaryLine(script("bad.txt", dir.path()));
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("line 2: unknown command \"tapp\""), std::string::npos) << bad.output;
    RunResult missing = pv::test::runBinaryLine(script("no_such_script.txt", dir.path()));
    EXPECT_EQ(missing.status, 2) << missing.output;
    // failing.txt exits 1 in the test above, so the 2 here comes from the scene name and not from
    // the script.
    RunResult scene = pv::test::runBinaryLine(script("failing.txt", dir.path()) + " --scene Nowhere");
    EXPECT_EQ(scene.status, 2) << scene.output;
}

TEST(ScriptRunnerBinaryTest, CheckExitsZeroOnCleanContentAndListsProblemsOtherwise) {
    RunResult clean = pv::test::runBinaryLine("--check --content '" + kData + "/binary'");
    EXPECT_EQ(clean.status, 0) << clean.output;
    // Compares the whole output, so a stray warning on good content fails the test too.
    EXPECT_EQ(clean.output, "check: 1 scene, 0 problems\n");

    pv::test::TempDir dir;
    // The tag list holds just "Untagged", which makes the car's tag "Truck" the first of the two
    // planted problems. The second is the button's operation "Nope", which Text doesn't have.
    pv::test::writeFile(dir.path(), "tags.json", R"({"tags": ["Untagged"]})");
    pv::test::writeFile(dir.path(), "scenes/build.json", R"({"scenes": [{"name": "A", "file": "A.json"}]})");
    pv::test::writeFile(dir.path(), "scenes/A.json",
                        R"({"objects": [{"name": "Car", "tag": "Truck"}, {"name": "Cam", "components": [
                              {"component": "Button", "onClick": [{"target": "Car", "component": "Text", "op": "Nope"}]}]}]})");
    RunResult dirty = pv::test::runBinaryLine("--check --content '" + dir.path() + "'");
    EXPECT_EQ(dirty.status, 1) << dirty.output;
    // The expected text starts at the folder's own name, so the check doesn't depend on how the
    // path before it is printed.
    std::string name = std::filesystem::path(dir.path()).filename().string();
    EXPECT_NE(dirty.output.find(name + "/scenes/A.json: /objects/0/tag (object Car): unknown tag \"Truck\""),
              std::string::npos)
        << dirty.output;
    EXPECT_NE(dirty.output.find(
                  "/objects/1/components/0/onClick (object Cam): Button.onClick: [0]: component Text has "
                  "no operation \"Nope\""),
              std::string::npos)
        << dirty.output;
    // The count shows that the two problems above are the complete list.
    EXPECT_NE(dirty.output.find("check: 1 scene, 2 problems\n"), std::string::npos) << dirty.output;
}

TEST(ScriptRunnerBinaryTest, AScriptWithoutADataFolderLeavesTheSavedGameAlone) {
    pv::test::TempDir home;
    // Unsetting PARVOLO_DATA_DIR keeps a value from the developer's shell from deciding the
    // folder, and pointing HOME and XDG_DATA_HOME into the temporary folder keeps the run away
    // from a real saved game.
    std::string env =
        "env -u PARVOLO_DATA_DIR HOME='" + home.path() + "' XDG_DATA_HOME='" + home.path() + "/data' ";
    RunResult r = pv::test::runBinaryLine(
        "--headless --content '" + kData + "/binary' --script '" + kData + "/scripts/every_command.txt'",
        env);
    EXPECT_EQ(r.status, 0) << r.output;
    // The same script saves a store when it is given a data folder, so a missing file here means
    // that saving was left out, not that there was nothing to save.
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/data/parvolo/preferences.txt")) << r.output;
}
