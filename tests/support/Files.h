#pragma once
// Reads a whole file for tests that compare what a tool wrote with what is committed.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pv::test {

// The file's bytes as they are; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace pv::test
