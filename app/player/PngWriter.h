#pragma once
// Screenshots: RGBA8 pixels (row 0 at the top) to a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace pv {

// False with the reason (the path and what went wrong) when the file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error);

}  // namespace pv
