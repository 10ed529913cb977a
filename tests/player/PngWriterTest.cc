// Screenshots written to disk: a file that could not be written in full is reported, never taken
// for a saved screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/player/PngWriter.h"

namespace pv {
namespace {

TEST(PngWriter, AFileThatCannotBeWrittenInFullIsAnError) {
    const std::string dir = ::testing::TempDir() + "parvolo-png-writer";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/a-folder");
    // Noise, so the encoded image is far larger than any stdio buffer.
    std::vector<uint8_t> rgba(256 * 256 * 4);
    uint32_t x = 12345;
    for (auto& b : rgba) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        std::string path;
        std::string says;  // empty: written
    } cases[] = {
        {"a writable file", dir + "/shot.png", ""},
        {"a full disk", "/dev/full", "cannot write /dev/full: No space left on device"},
        {"a folder", dir + "/a-folder", "cannot write " + dir + "/a-folder"},
        {"a missing folder", dir + "/none/shot.png", "cannot write " + dir + "/none/shot.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool ok = writePng(c.path, rgba, 256, 256, &error);
        if (c.says.empty()) {
            ASSERT_TRUE(ok) << error;
            std::ifstream in(c.path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
            EXPECT_GT(bytes.size(), 100000u) << "the whole image";
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pv
