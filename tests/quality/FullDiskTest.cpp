// The real game on a really full disk: a tiny tmpfs, mounted in a mount namespace of our own (no
// root needed where the kernel allows unprivileged user namespaces; skipped elsewhere, where the
// failing file-system tests of the store cover the same steps). A first run saves a game; the
// disk is then filled up; a second run plays and tries to save. Its failed save must be logged as
// an error naming the full disk, and the first run's file must stay whole and unchanged, with no
// temporary file left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

std::string run(const std::string& cmd) {
    std::string out;
    std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string between(const std::string& s, const std::string& from, const std::string& to) {
    size_t a = s.find(from);
    if (a == std::string::npos) return {};
    a += from.size();
    size_t b = s.find(to, a);
    return s.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST(QualityFullDisk, RealGameOnAFullDiskLogsTheErrorAndKeepsTheSavedGame) {
    if (run("unshare -rm sh -c 'echo namespace-ok'").find("namespace-ok") == std::string::npos)
        GTEST_SKIP() << "no unprivileged mount namespace on this machine";
    test::TempDir dir;
    const std::string disk = dir.path() + "/disk", data = disk + "/data";
    std::ofstream(dir.path() + "/first.txt") << "set int Cash 100\nset string name first\nframes 2\n";
    std::ofstream(dir.path() + "/second.txt") << "set int Cash 200\nset string name second\nseconds 3\n";
    const std::string game =
        std::string("'") + PARVOLO_BINARY + "' --headless --scene MainMenu --data-dir '" + data + "'";
    // Everything inside one shell in the namespace: the tmpfs is gone when it ends.
    const std::string script = "set -u; mkdir -p '" + disk + "' && mount -t tmpfs -o size=256k tmpfs '" +
                               disk + "' || exit 3; " + game + " --script '" + dir.path() +
                               "/first.txt' >/dev/null || exit 4; cat /dev/zero > '" + disk +
                               "/filler' 2>/dev/null; echo '--- second run'; " + game + " --script '" +
                               dir.path() + "/second.txt'; echo '--- files'; ls -a '" + data +
                               "'; echo '--- saved'; cat '" + data + "/preferences.txt'; echo '--- end'";
    const std::string out = run("unshare -rm sh -c \"" + script + "\"");
    ASSERT_NE(out.find("--- second run"), std::string::npos) << out;

    const std::string second = between(out, "--- second run", "--- files");
    EXPECT_NE(second.find("error: could not save " + data + "/preferences.txt"), std::string::npos) << second;
    EXPECT_NE(second.find("No space left on device"), std::string::npos) << second;
    EXPECT_NE(second.find("the previous file is kept"), std::string::npos) << second;

    const std::string files = between(out, "--- files", "--- saved");
    EXPECT_EQ(files.find(PreferenceStore::tempName), std::string::npos)
        << "a temporary file was left: " << files;

    const std::string saved = between(out, "--- saved\n", "--- end");
    PreferenceStore s;
    std::string why;
    ASSERT_EQ(s.parse(saved, why), PreferenceStore::ParseResult::Ok) << why << "\n" << saved;
    EXPECT_EQ(s.GetInt("Cash"), 100);
    EXPECT_EQ(s.GetString("name"), "first");
}

}  // namespace
}  // namespace pv
