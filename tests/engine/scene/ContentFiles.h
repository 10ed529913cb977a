#pragma once
// Writes small content folders for scene-file tests.
#include <filesystem>
#include <fstream>
#include <string>

namespace pv::test {

inline void writeFile(const std::string& dir, const std::string& rel, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(dir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace pv::test
