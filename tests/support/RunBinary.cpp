/*
 * Builds shell command lines in layers, from script to argument list to quoted words, and passes
 * them down to runCommand, which alone starts a process and collects its output and status.
 */
#include "tests/support/RunBinary.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/support/HeadlessApp.h"

namespace pv::test {

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and
    // reopens it: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunResult runCommand(const std::string& command) {
    RunResult r;
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // Reading to end of file first keeps the child from blocking on a full pipe; pclose then waits
    // for it.
    int status = ::pclose(p);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.status = 128 + WTERMSIG(status);
    return r;
}

RunResult runBinaryLine(const std::string& args, const std::string& envPrefix) {
    std::string cmd = envPrefix.empty() ? std::string() : envPrefix + " ";
    return runCommand(cmd + shellQuoted(PARVOLO_BINARY) + " " + args);
}

RunResult runBinary(const std::vector<std::string>& args, const std::string& envPrefix) {
    std::string line;
    // An empty argument becomes '' and so still reaches the binary as a word.
    for (const auto& a : args) line += (line.empty() ? "" : " ") + shellQuoted(a);
    return runBinaryLine(line, envPrefix);
}

RunResult runHeadlessScript(const std::string& scriptText, const std::string& scene) {
    TempDir dir;
    const std::string script = dir.path() + "/test.script";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the binary starts.
    std::ofstream(script) << scriptText;
    std::vector<std::string> args = {"--headless"};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    args.insert(args.end(), {"--data-dir", dir.path() + "/data", "--script", script});
    return runBinary(args, "env -u PARVOLO_DATA_DIR");
}

}  // namespace pv::test
