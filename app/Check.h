#pragma once
// `parvolo --check`: loads every scene of the build list and prints one line per problem.
#include <ostream>
#include <string>

namespace pv::app {

// The game's content folder when --content is not given: the source tree's content/.
std::string defaultContentFolder();

// Returns the exit status: 0 when every scene is clean, 1 when there are problems (each printed
// to `out` as "file: [json path] (object path): what"), 2 when the content folder is missing or
// its build list names no scene.
int runCheck(const std::string& contentDir, std::ostream& out);

}  // namespace pv::app
