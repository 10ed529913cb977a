// The real parvolo binary: --headless --script and --check, end to end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <cstdio>

#include "tests/engine/scene/ContentFiles.h"
#include "tests/support/HeadlessApp.h"

namespace {

const std::string kData = std::string(PARVOLO_SOURCE_DIR) + "/tests/data";

struct Result {
    int status;
    std::string out;
};

// Paths here come from the test itself (source and temporary folders), quoted for the shell.
Result runBinary(const std::string& args, const std::string& envPrefix = "") {
    std::string cmd = envPrefix + "'" + PARVOLO_BINARY + "' " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string script(const std::string& name, const std::string& dataDir) {
    return "--headless --content '" + kData + "/binary' --data-dir '" + dataDir + "' --script '" + kData +
           "/scripts/" + name + "'";
}

}  // namespace

TEST(ScriptRunnerBinaryTest, AScriptOfEveryCommandPassesAndItsStoreIsSaved) {
    pv::test::TempDir dir;
    Result r = runBinary(script("every_command.txt", dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: animation event Opened on Door has no receiver\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"Cash\":250,\"Name\":\"Big Bus\",\"Volume\":0.75}\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script: passed, 36 commands, 51 frames, 0 failed\n"), std::string::npos) << r.out;

    // The next run reads what the first one saved; failed expectations exit 1 with their lines.
    Result again = runBinary(script("failing.txt", dir.path()));
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_NE(again.out.find("FAIL line 1: expected Canvas/Panel to be active, it is inactive\n"), std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("FAIL line 2: tap Canvas/Secret: the object is hidden\n"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("FAIL line 3"), std::string::npos) << again.out;
}

TEST(ScriptRunnerBinaryTest, AScriptThatCannotRunExitsTwo) {
    pv::test::TempDir dir;
    Result bad = runBinary(script("bad.txt", dir.path()));
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("line 2: unknown command \"tapp\""), std::string::npos) << bad.out;
    Result missing = runBinary(script("no_such_script.txt", dir.path()));
    EXPECT_EQ(missing.status, 2) << missing.out;
    Result scene = runBinary(script("failing.txt", dir.path()) + " --scene Nowhere");
    EXPECT_EQ(scene.status, 2) << scene.out;
}

TEST(ScriptRunnerBinaryTest, CheckExitsZeroOnCleanContentAndListsProblemsOtherwise) {
    Result clean = runBinary("--check --content '" + kData + "/binary'");
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_EQ(clean.out, "check: 1 scene, 0 problems\n");

    pv::test::TempDir dir;
    pv::test::writeFile(dir.path(), "tags.json", R"({"tags": ["Untagged"]})");
    pv::test::writeFile(dir.path(), "scenes/build.json", R"({"scenes": [{"name": "A", "file": "A.json"}]})");
    pv::test::writeFile(dir.path(), "scenes/A.json",
                        R"({"objects": [{"name": "Car", "tag": "Truck"}, {"name": "Cam", "components": [
                              {"component": "Button", "onClick": [{"target": "Car", "component": "Text", "op": "Nope"}]}]}]})");
    Result dirty = runBinary("--check --content '" + dir.path() + "'");
    EXPECT_EQ(dirty.status, 1) << dirty.out;
    std::string name = std::filesystem::path(dir.path()).filename().string();
    EXPECT_NE(dirty.out.find(name + "/scenes/A.json: /objects/0/tag (object Car): unknown tag \"Truck\""),
              std::string::npos)
        << dirty.out;
    EXPECT_NE(dirty.out.find("/objects/1/components/0/onClick (object Cam): Button.onClick: [0]: component Text has "
                             "no operation \"Nope\""),
              std::string::npos)
        << dirty.out;
    EXPECT_NE(dirty.out.find("check: 1 scene, 2 problems\n"), std::string::npos) << dirty.out;
}

TEST(ScriptRunnerBinaryTest, AScriptWithoutADataFolderLeavesTheSavedGameAlone) {
    pv::test::TempDir home;
    std::string env = "env -u PARVOLO_DATA_DIR HOME='" + home.path() + "' XDG_DATA_HOME='" + home.path() + "/data' ";
    Result r = runBinary("--headless --content '" + kData + "/binary' --script '" + kData + "/scripts/every_command.txt'",
                         env);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/data/parvolo/preferences.txt")) << r.out;
}
