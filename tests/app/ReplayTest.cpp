// Writing a recording: a file that could not be written in full is an error, never a recording
// the run says it made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Replay.h"
#include "tests/support/HeadlessApp.h"

namespace pv::app {
namespace {

// Runs each case through writeRecording, then compares a successful file with Recording::text()
// and checks a failure by its return value and its error text.
TEST(RecordingFile, AFileThatCannotBeWrittenInFullIsAnError) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/a-folder");
    Recording r;
    r.build = "0.1.0";
    r.date = "2025-06-03";
    r.scene = "Menu";
    r.hashes = {{60, 0xfeedULL}};
    r.endFrame = 60;
    // Linux's /dev/full opens normally but fails writes with ENOSPC, so this case passes only if
    // the writer checks that its data went out, not just that the open worked.
    struct Case {
        const char* name;
        std::string path;
        std::string says;  // empty: written
    } cases[] = {
        {"a writable file", dir.path() + "/run.rec", ""},
        {"a full disk", "/dev/full", "cannot write /dev/full: No space left on device"},
        {"a folder", dir.path() + "/a-folder", "cannot write " + dir.path() + "/a-folder"},
        {"a missing folder", dir.path() + "/none/run.rec", "cannot write " + dir.path() + "/none/run.rec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool ok = writeRecording(r, c.path, error);
        if (c.says.empty()) {
            ASSERT_TRUE(ok) << error;
            // Binary mode keeps the stream from translating line ends, so the comparison with
            // text() is byte for byte.
            std::ifstream in(c.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                      r.text());
        } else {
            EXPECT_FALSE(ok);
            // A substring search, because the folder cases fix only the message up to the path and
            // leave the system's reason open.
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace pv::app
