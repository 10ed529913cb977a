// Web links: only plain http(s) addresses reach the system's opener, which gets the address as one
// word and is reaped when it ends.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

// Children of this process that have ended and were never waited for.
int zombieChildren() {
    // Walks /proc and counts the entries whose state is Z and whose parent is this process.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;  // processes only
        std::ifstream in(e.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name stands in parentheses and may itself contain spaces or ')', so the
        // fields are read after the last ')': first the state, then the parent's id.
        size_t close = stat.rfind(')');
        // A process can end between the listing and the read, which leaves no text to parse.
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        n += state == 'Z' && parent == long(::getpid());
    }
    return n;
}

TEST(ApplicationUrls, EveryOpenedLinkStartsTheOpenerOnceAndLeavesNoZombie) {
    test::TempDir dir;
    {
        std::ofstream opener(dir.path() + "/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << dir.path() << "/opened'\n";
    }
    std::filesystem::permissions(dir.path() + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The temporary folder goes first, so its xdg-open is found before one installed on the
    // machine.
    setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    Log log;
    Application app(log);
    app.setUrlOpener(&systemUrlOpener());
    // The first address holds & and $(id), which a shell would act on; it must arrive unchanged.
    const std::string links[] = {"https://parvolo.example.org/a?x=1&y=$(id)", "http://parvolo.example.org/b",
                                 "https://parvolo.example.org/c"};
    for (const auto& l : links) EXPECT_TRUE(app.openURL(l));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    setenv("PATH", saved.c_str(), 1);

    std::string opened;
    // The openers run in the background, so this polls for up to 10 seconds until three lines are
    // written and no ended child is left unreaped.
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(dir.path() + "/opened");
        opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (std::count(opened.begin(), opened.end(), '\n') == 3 && zombieChildren() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The openers run side by side, so they may finish in any order.
    std::vector<std::string> lines;
    std::istringstream each(opened);
    for (std::string line; std::getline(each, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected = {"http://parvolo.example.org/b",
                                               "https://parvolo.example.org/a?x=1&y=$(id)",
                                               "https://parvolo.example.org/c"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(zombieChildren(), 0) << "every opener that ended was reaped";
}

TEST(ApplicationUrls, AProgramThatCannotStartIsReported) {
    // An empty argument list names no program to start.
    EXPECT_FALSE(startProgram({}));
    // The path does not exist, and that failure must come back to the caller as false.
    EXPECT_FALSE(startProgram({"/nonexistent/parvolo-opener", "https://parvolo.example.org"}));
}

}  // namespace
}  // namespace pv
