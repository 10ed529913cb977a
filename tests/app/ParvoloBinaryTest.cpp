// The real binary: exit codes and messages of the command line, and a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "game/autopilot/Recording.h"
#include "tests/engine/scene/ContentFiles.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RunBinary.h"

namespace {

using Outcome = pv::test::RunResult;

// Runs parvolo with no display and no forced video driver, so the window path meets "no display".
Outcome parvolo(const std::vector<std::string>& args, const std::string& env = "") {
    return pv::test::runBinary(
        args, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u PARVOLO_DATA_DIR " + env);
}

TEST(ParvoloBinary, CommandLineExitCodesAndMessages) {
    pv::test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{"--help"}, 0, "--headless"},
        {{"--version"}, 0, "parvolo 0."},
        {{"--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--headless", "--frames"}, 2, "--frames needs a value"},
        {{"--headless", "--frames", "ten"}, 2, "whole number"},
        {{"--headless", "--frames", "-1"}, 2, "whole number"},
        {{"--headless", "--date", "2025-02-30"}, 2, "YYYY-MM-DD"},
        {{"--headless", "--scene", "Nowhere", "--frames", "1", "--data-dir", dir.path()}, 2,
         "unknown scene \"Nowhere\""},
        {{"--headless", "--content", dir.path() + "/none", "--frames", "1"}, 2, "no content folder"},
        // No display: a clear message that points at the headless runner, not a crash.
        {{"--frames", "1", "--data-dir", dir.path()}, 2, "--headless"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        Outcome r = parvolo(c.args);
        EXPECT_EQ(r.status, c.code) << line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << line << "\n" << r.output;
    }
}

// A run that cannot do what was asked says what is wrong in one line and does not exit 0: empty
// values, files that are folders, counts past any frame count, a save that fails at the end, a
// recording that is not this content's or does not replay as recorded.
TEST(ParvoloBinary, RunsThatDidNotHappenDoNotExitZero) {
    pv::test::TempDir dir;
    const std::string d = dir.path(), content = std::string(PARVOLO_SOURCE_DIR) + "/tests/data/binary";
    using pv::test::writeFile;
    writeFile(d, "empty/tags.json", R"({"tags": ["Untagged"]})");
    writeFile(d, "empty/scenes/build.json", R"({"scenes": []})");
    std::filesystem::create_directories(d + "/scripts.d");
    writeFile(d, "long.txt", "seconds 1e300\n");
    writeFile(d, "key.txt", "key nosuchkey tap\n");
    writeFile(d, "set.txt", "set int Cash 5\n");
    // The save at the end cannot make its temporary file: a folder has its name.
    std::filesystem::create_directories(d + "/full/preferences.txt.tmp");
    std::filesystem::permissions(d + "/full", std::filesystem::perms::owner_all);
    auto recording = [&](uint64_t contentHash, const std::string& tail) {
        const std::string store = pv::PreferenceStore().serialize();
        return "parvolo-recording 2\nbuild " PARVOLO_VERSION_FOR_TESTS "\ncontent " + pv::hashText(contentHash) +
               "\nscreen 1280 720\ndate 2025-06-03\nonline 1\nscene Menu\nstore " +
               std::to_string(std::count(store.begin(), store.end(), '\n')) + "\n" + store + tail;
    };
    const uint64_t here = pv::contentHash(content);
    writeFile(d, "huge.rec", recording(here, "end 9223372036854775807\n"));
    writeFile(d, "other.rec", recording(here ^ 1, "end 60\n"));
    writeFile(d, "diverged.rec", recording(here, "hash 60 0000000000000000\nend 60\n"));
    const std::vector<std::string> inContent = {"--content", content, "--data-dir", d + "/data"};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), inContent.begin(), inContent.end());
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{"--headless", "--frames", "1", "--data-dir", ""}, 2, "option --data-dir needs a value, got an empty one"},
        {{"--headless", "--frames", "1", "--scene", ""}, 2, "option --scene needs a value, got an empty one"},
        {{"--headless", "--frames", "1", "--content", ""}, 2, "option --content needs a value, got an empty one"},
        {{"--check", "--content", ""}, 2, "option --content needs a value, got an empty one"},
        {{"--headless", "--script", ""}, 2, "option --script needs a value, got an empty one"},
        {{"--replay", ""}, 2, "option --replay needs a value, got an empty one"},
        {{"--headless", "--frames", "1e300"}, 2, "option --frames needs a whole number from 0 to 100000000"},
        {{"--headless", "--frames", "99999999999999999999"}, 2, "option --frames needs a whole number from 0 to 100000000"},
        {{"--headless", "--frames", "100000001"}, 2, "option --frames needs a whole number from 0 to 100000000"},
        {{"--check", "--content", d + "/empty"}, 2, "check: no scenes to check in " + d + "/empty"},
        {with({"--headless", "--script", d + "/scripts.d"}), 2, "script: " + d + "/scripts.d is a folder, not a script"},
        {with({"--headless", "--script", d + "/long.txt"}), 2, "line 1: seconds needs a number from 0 to 1666666"},
        {with({"--headless", "--script", d + "/key.txt"}), 2, "line 1: unknown key \"nosuchkey\""},
        {{"--headless", "--content", content, "--data-dir", d + "/full", "--script", d + "/set.txt"}, 1,
         "error: changes from this run are not in " + d + "/full/preferences.txt: the last save failed"},
        // The game's own boot and menu change the saved game; the save at the end fails.
        {{"--headless", "--data-dir", d + "/full", "--frames", "600"}, 1,
         "error: changes from this run are not in " + d + "/full/preferences.txt: the last save failed"},
        {{"--screenshot", d + "/nowhere/shot.png", "--frames", "1"}, 2, "there is no folder " + d + "/nowhere"},
        {{"--screenshot", d + "/scripts.d", "--frames", "1"}, 2, "cannot write the screenshot to " + d + "/scripts.d: it is a folder"},
        {{"--headless", "--screenshot", d + "/shot.png"}, 2, "--screenshot draws in the window and does not go with --headless"},
        {{"--replay", d + "/huge.rec", "--content", content}, 2, "bad end frame \"9223372036854775807\""},
        {{"--replay", d + "/other.rec", "--content", content}, 1, "was recorded with other content"},
        {{"--replay", d + "/diverged.rec", "--content", content}, 1, "replay: diverged at frame 60: the recording expects hash 60 0000000000000000"},
    };
    // The player's own saved game lives under this HOME: no case may reach it.
    const std::string home = d + "/home";
    std::filesystem::create_directories(home);
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        Outcome r = parvolo(c.args, "-u XDG_DATA_HOME HOME=" + pv::test::shellQuoted(home));
        EXPECT_EQ(r.status, c.code) << line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << line << "\n" << r.output;
        // The reason is one line, not a trace or a page of help.
        if (c.code == 2) {
            EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 3) << line << "\n" << r.output;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/parvolo")) << "a run wrote into the default saved game";
}

// The screenshot is drawn and then cannot be written in full (a full disk): the run failed.
TEST(ParvoloBinary, AScreenshotThatCannotBeWrittenExitsOne) {
    pv::test::TempDir dir;
    Outcome r = parvolo({"--screenshot", "/dev/full", "--frames", "1", "--content",
                         std::string(PARVOLO_SOURCE_DIR) + "/tests/data/binary", "--data-dir", dir.path() + "/data"},
                        // Mesa's software driver keeps its allocations to the end of the process.
                        "HOME=" + pv::test::shellQuoted(dir.path()) +
                            " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    if (r.status == 2 && (r.output.find("no window could be opened") != std::string::npos ||
                          r.output.find("this build has no window") != std::string::npos))
        GTEST_SKIP() << "no window to draw in: " << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("parvolo: cannot write /dev/full: No space left on device"), std::string::npos) << r.output;
}

TEST(ParvoloBinary, HeadlessRunPlaysTheDemoSceneWithTheLogOnStandardOutput) {
    pv::test::TempDir dir;
    const std::string data = dir.path() + "/saves";
    Outcome r =
        parvolo({"--headless", "--scene", "Demo", "--frames", "60", "--date", "2025-06-03", "--offline"},
                "PARVOLO_DATA_DIR=" + pv::test::shellQuoted(data));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Demo: started"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Demo: frame 60"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ran 60 frames of \"Demo\""), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data + "/parvolo.lock")) << "the data directory comes from the environment";
}

}  // namespace
