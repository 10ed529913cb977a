#pragma once
// Content generators (scripts/gen_*.py) write into content/ and their output is committed: this
// runs one into a temporary folder and compares every file it writes with the committed one.
#include <string>

namespace pv::test {

// Runs `python3 scripts/<script> --out TMP` from the source tree and adds a test failure for each
// file that is missing from the checkout or differs from it. Returns how many files it compared
// (-1 when the script failed, with its output in a failure).
int expectRegeneratesCommitted(const std::string& script);

}  // namespace pv::test
