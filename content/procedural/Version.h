#pragma once
// A short hash of the procedural generators' own source files, made at build time: it changes
// whenever the code that paints textures changes.
#include <string>

namespace pv::procedural {

std::string generatorsVersion();

}  // namespace pv::procedural
