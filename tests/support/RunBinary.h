#pragma once
// Runs commands of a test's own making, the real parvolo binary above all, and reads what they print.
#include <string>
#include <vector>

namespace pv::test {

struct RunResult {
    int status = -1;     // exit status; 128 + the signal for a run that was killed, -1 if it never ran
    std::string output;  // standard output and error together

    bool passed() const { return status == 0; }
};

// Wraps `s` in single quotes for the shell, so spaces and quotes in a path stay one word.
std::string shellQuoted(const std::string& s);

// Runs `command` through the shell with standard error folded into the output.
RunResult runCommand(const std::string& command);

// Runs the parvolo binary with `args`, each quoted. `envPrefix` stands before the binary on the
// command line ("env -u PARVOLO_DATA_DIR", "HOME=/tmp/x").
RunResult runBinary(const std::vector<std::string>& args, const std::string& envPrefix = "");

// The same with `args` as shell words the caller has already quoted.
RunResult runBinaryLine(const std::string& args, const std::string& envPrefix = "");

// Plays `scriptText` with the binary's headless script runner on a fresh data directory of its own,
// from `scene` when one is given.
RunResult runHeadlessScript(const std::string& scriptText, const std::string& scene = "");

}  // namespace pv::test
