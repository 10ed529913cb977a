// The real binary: exit codes and messages of the command line, and a headless run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
