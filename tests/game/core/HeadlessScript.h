/*
 * Writes a script to a temporary directory, runs the built program on it headlessly through a
 * shell and returns whether it exited with status 0, along with its output.
 */
#pragma once
// Runs the real binary's headless script runner on a script, from a fresh data directory.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/HeadlessApp.h"

namespace pv::test {

struct ScriptOutcome {
    bool passed = false;
    std::string output;  // standard output and error together
};

// A single quote cannot be escaped inside single quotes, so the quoting closes, adds an escaped
// quote and reopens: it's becomes 'it'\''s'.
inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline ScriptOutcome runHeadlessScript(const std::string& scriptText) {
    TempDir dir;
    const std::string script = dir.path() + "/test.script";
    std::ofstream(script) << scriptText;
    std::string cmd = "env -u PARVOLO_DATA_DIR " + shellQuoted(PARVOLO_BINARY) + " --headless --data-dir " +
                      shellQuoted(dir.path() + "/data") + " --script " + shellQuoted(script) + " 2>&1";
    ScriptOutcome r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = ::pclose(p);
    // Passing needs a normal exit with 0; death by a signal fails.
    r.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

}  // namespace pv::test
