# cmake -DOUT=file.cpp -DSOURCES="a|b|c" -P HashSources.cmake
# Writes a C++ source defining pv::procedural::generatorsVersion(): a hash of the given files, so
# textures kept between runs are painted again whenever the code that paints them changes. The
# file is only rewritten when the hash changes.
string(REPLACE "|" ";" files "${SOURCES}")
list(SORT files)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 "${f}" h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 sum "${all}")
string(SUBSTRING "${sum}" 0 16 short)
set(text "// Made by cmake/HashSources.cmake from the procedural generators' sources.\n#include \"content/procedural/Version.h\"\n\nnamespace pv::procedural {\nstd::string generatorsVersion() { return \"${short}\"; }\n}  // namespace pv::procedural\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
