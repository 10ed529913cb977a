// Every level played by the real binary's autopilot from the menu: career levels 1-10, parking
// levels 1-40 and two minutes of free ride, each from a fresh saved game that has only what a
// player would have by then (the level unlocked, the cash for a mode, the bus it drives: the
// three buses in turn, level by level, as each drives differently). Each run must be won, and
// the saved game and the level's panels must then be what the rules promise. A recorded run
// replays to the same state hashes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessApp.h"

namespace {

// Under the sanitizers (and in Debug) the game runs several times slower: there only a sample of
// the levels is played, so that each run stays within the test timeout; the plain build plays
// them all.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif

void sampleOnly(bool inSample) {
    if (kSlowBuild && !inSample) GTEST_SKIP() << "a slow build plays a sample of the levels; the plain build plays all";
}

struct Outcome {
    int code = -1;
    std::string output;
    std::string line;    // the result line
    std::string panels;  // what the level manager showed at the end
    std::string store;   // the closing "autopilot: store Cash ..." line
    int coins = 0;
    double seconds = 0, left = -1;

    std::vector<std::string> hashes() const {
        std::vector<std::string> out;
        std::istringstream in(output);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("hash ", 0) == 0) out.push_back(l);
        return out;
    }
    bool shows(const std::string& field) const { return (" " + panels + " ").find(" " + field + " ") != std::string::npos ||
                                                        (" " + panels).find(" " + field + "=") != std::string::npos; }
};

// The end of a long output, for a failure message.
std::string tail(const std::string& s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `prefix` goes before the binary (taskset, window settings).
Outcome parvolo(const std::vector<std::string>& args, const std::string& prefix = "") {
    std::string cmd = prefix + "env -u DISPLAY -u WAYLAND_DISPLAY -u PARVOLO_DATA_DIR -u PARVOLO_AUTOPILOT_TRACE " +
                      quoted(PARVOLO_BINARY);
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " 2>&1";
    Outcome r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::istringstream in(r.output);
    static const std::regex result(R"(^autopilot: (career|parking|freeride)( level \d+)? (won|lost|could not run).*)");
    static const std::regex numbers(R"( in ([0-9.]+) s, (?:([0-9.]+) s left|no countdown)(?:, (\d+) coins?)?)");
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("autopilot: store ", 0) == 0) r.store = l;
        if (std::regex_match(l, result)) {
            r.line = l;
            std::smatch m;
            if (std::regex_search(l, m, numbers)) {
                r.seconds = std::stod(m[1]);
                r.left = m[2].matched ? std::stod(m[2]) : -1;
                r.coins = m[3].matched ? std::stoi(m[3]) : 0;
            }
        }
        if (l.rfind("autopilot: GameManager shows", 0) == 0 || l.rfind("autopilot: Gamemanager shows", 0) == 0 ||
            l.rfind("autopilot: FreeRideManager shows", 0) == 0)
            r.panels = l.substr(l.find(" shows") + 6);
    }
    return r;
}

// A saved game holding just these keys (a player who has got this far).
void seed(const std::string& dir, const std::map<std::string, int>& keys) {
    pv::PreferenceStore s;
    ASSERT_TRUE(s.open(dir));
    for (const auto& [k, v] : keys) s.SetInt(k, v);
    ASSERT_TRUE(s.flush());
}

std::map<std::string, int> saved(const std::string& dir, const std::vector<std::string>& keys) {
    pv::PreferenceStore s;
    s.open(dir);
    std::map<std::string, int> out;
    for (const auto& k : keys) out[k] = s.GetInt(k);
    return out;
}

// The bus a level is played with, in turn (level 1 the city bus, 2 the double-decker, 3 the
// coach, ...), owned and chosen in the garage.
std::map<std::string, int> busFor(int level) {
    return {{"Cars", (level - 1) % 3}, {"Car2", 1}, {"Car3", 1}};
}

// `keys` with `more` added.
std::map<std::string, int> with(std::map<std::string, int> keys, const std::map<std::string, int>& more) {
    keys.insert(more.begin(), more.end());
    return keys;
}

Outcome play(const std::string& dir, const std::string& mode, int level) {
    Outcome r = parvolo({"--headless", "--autopilot", "--mode", mode, "--level", std::to_string(level), "--data-dir", dir,
                     "--date", "2025-06-03"});
    std::printf("%s\n", r.line.c_str());  // the run's line in the test log
    return r;
}

class CareerByAutopilot : public ::testing::TestWithParam<int> {};

TEST_P(CareerByAutopilot, WinsFromTheMenuPaysAndUnlocksTheNext) {
    const int level = GetParam();
    sampleOnly(level == 1);
    pv::test::TempDir dir;
    seed(dir.path(), with({{"LevelCompleted", level}}, busFor(level)));
    Outcome r = play(dir.path(), "career", level);
    ASSERT_EQ(r.code, 0) << r.line << "\n" << tail(r.output, 6000);
    EXPECT_NE(r.line.find(" won in "), std::string::npos) << r.line;
    EXPECT_GT(r.left, 0) << "won with no time left? " << r.line;
    auto keys = saved(dir.path(), {"Cash", "LevelCompleted", "Level", "Mode"});
    EXPECT_EQ(keys["Cash"], 200);
    EXPECT_EQ(keys["LevelCompleted"], std::min(level + 1, 10));
    EXPECT_EQ(keys["Level"], level);
    EXPECT_EQ(keys["Mode"], 1);
    EXPECT_TRUE(r.shows("CompletePanel")) << r.panels;
    EXPECT_FALSE(r.shows("FailPanel")) << r.panels;
    EXPECT_FALSE(r.shows("hud_Canvas")) << r.panels;
    EXPECT_FALSE(r.shows("vico_Canvas")) << r.panels;
    EXPECT_EQ(r.shows("btnnext"), level < 10) << "the last level has no next button: " << r.panels;
}

INSTANTIATE_TEST_SUITE_P(Level, CareerByAutopilot, ::testing::Range(1, 11));

// Both drivers win every career level with time to spare: the perfect one with at least a quarter
// of the countdown left, the human-like one (a reaction time, keys, a lower pace, a wandering line)
// with at least a tenth. The countdowns are sized for this in gen_career.py.
struct Margin {
    const char* driver;
    double share;
};

class CareerMargins : public ::testing::TestWithParam<std::tuple<int, Margin>> {};

TEST_P(CareerMargins, EachDriverWinsWithItsShareOfTheCountdownLeft) {
    const auto [level, margin] = GetParam();
    sampleOnly(level == 4 && std::string(margin.driver) == "human");
    pv::test::TempDir dir;
    seed(dir.path(), {{"LevelCompleted", level}});
    Outcome r = parvolo({"--headless", "--autopilot", "--mode", "career", "--level", std::to_string(level), "--driver",
                         margin.driver, "--data-dir", dir.path(), "--date", "2025-06-03"});
    std::printf("%s driver: %s\n", margin.driver, r.line.c_str());
    ASSERT_EQ(r.code, 0) << r.line << "\n" << tail(r.output, 4000);
    ASSERT_GT(r.seconds + r.left, 0) << r.line;
    EXPECT_GE(r.left / (r.seconds + r.left), margin.share) << margin.driver << " driver: " << r.line;
}

INSTANTIATE_TEST_SUITE_P(Level, CareerMargins,
                         ::testing::Combine(::testing::Range(1, 11), ::testing::Values(Margin{"perfect", 0.25},
                                                                                        Margin{"human", 0.10})),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).driver) + "_" +
                                    std::to_string(std::get<0>(info.param));
                         });

// The chase gives a driver room, yet the thief still gets away from one who dawdles: a bus that
// drives onto the start marker and then stands lets him reach his hideout 27 s in, before the
// 30 s countdown ends (the fail panel says it was the thief, not the clock).
TEST(CareerChase, TheThiefGetsAwayFromADriverWhoDawdles) {
    pv::test::TempDir dir;
    seed(dir.path(), {{"Level", 4}, {"LevelCompleted", 4}});
    const std::string script = dir.path() + "/dawdle.txt";
    std::ofstream(script) << "frames 120\n"
                             "tap Panels/Instructions/Card/Start\n"
                             "key up down\n"
                             "seconds 4\n"
                             "key up up\n"
                             "key down down\n"
                             "seconds 3\n"
                             "key down up\n"
                             "expect inactive @GameManager.FailPanel\n"
                             "seconds 20\n"
                             "expect active @GameManager.FailPanel\n"
                             "expect text @GameManager.FailReasonText \"The thief got away.\"\n";
    Outcome r = parvolo({"--headless", "--script", script, "--scene", "SampleScene 1", "--data-dir", dir.path()});
    EXPECT_EQ(r.code, 0) << tail(r.output, 3000);
}

class ParkingByAutopilot : public ::testing::TestWithParam<int> {};

TEST_P(ParkingByAutopilot, BuysTheModeWinsAndPaysTheCoins) {
    const int level = GetParam();
    sampleOnly(level == 1 || level == 31);
    pv::test::TempDir dir;
    // The cash for the parking mode, which the autopilot buys in the menu as a player would.
    seed(dir.path(), with({{"Cash", 500}, {"LevelCompletedparking", level}}, busFor(level)));
    Outcome r = play(dir.path(), "parking", level);
    ASSERT_EQ(r.code, 0) << r.line << "\n" << tail(r.output, 6000);
    EXPECT_NE(r.line.find(" won in "), std::string::npos) << r.line;
    EXPECT_GT(r.coins, 0) << "every level has coins on its drive";
    auto keys = saved(dir.path(), {"Cash", "LevelCompletedparking", "Parking", "BuyParkingMode", "coins", "Mode"});
    EXPECT_EQ(keys["BuyParkingMode"], 1);
    EXPECT_EQ(keys["Cash"], 5 * r.coins) << "500 for the mode, then 5 a coin";
    EXPECT_EQ(keys["coins"], 5 * r.coins);
    EXPECT_EQ(keys["LevelCompletedparking"], std::min(level + 1, 40));
    EXPECT_EQ(keys["Parking"], level);
    EXPECT_EQ(keys["Mode"], 2);
    EXPECT_TRUE(r.shows("panelGameCompleat")) << r.panels;
    EXPECT_FALSE(r.shows("panelGamefail")) << r.panels;
    EXPECT_FALSE(r.shows("panelGamePlay")) << r.panels;
    EXPECT_EQ(r.shows("nextbtn50"), level < 40) << r.panels;
    EXPECT_NE(r.panels.find("coincmpletetext=\"" + std::to_string(5 * r.coins) + "\""), std::string::npos) << r.panels;
}

INSTANTIATE_TEST_SUITE_P(Level, ParkingByAutopilot, ::testing::Range(1, 41));

TEST(FreeRideByAutopilot, TwoMinutesOfCoinsWithoutFailing) {
    sampleOnly(false);
    pv::test::TempDir dir;
    seed(dir.path(), with({{"Cash", 500}}, busFor(2)));  // the double-decker, the tallest
    Outcome r = play(dir.path(), "freeride", 1);
    ASSERT_EQ(r.code, 0) << r.line << "\n" << tail(r.output, 6000);
    EXPECT_GE(r.seconds, 120.0) << r.line;
    EXPECT_GT(r.coins, 0) << r.line;
    auto keys = saved(dir.path(), {"Cash", "BuyFreeMode", "coins", "Mode"});
    EXPECT_EQ(keys["BuyFreeMode"], 1);
    EXPECT_EQ(keys["Cash"], 0) << "free ride pays no cash";
    EXPECT_EQ(keys["coins"], 10 * r.coins);
    EXPECT_EQ(keys["Mode"], 3);
    EXPECT_FALSE(r.shows("FailPanel")) << r.panels;
    EXPECT_TRUE(r.shows("vico_Canvas")) << r.panels;
}

TEST(AutopilotCommandLine, SaysWhyItCannotRun) {
    pv::test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        // A fresh saved game: career level 3 is locked, and the parking mode cannot be bought.
        {{"--mode", "career", "--level", "3"}, 2, "career level 3 is locked (LevelCompleted 1)"},
        {{"--mode", "parking", "--level", "1"}, 2, "the parking mode is not bought and Cash is 0"},
        {{"--mode", "career", "--level", "11"}, 2, "there is no career level 11"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--autopilot", "--data-dir", dir.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = parvolo(args);
        EXPECT_EQ(r.code, c.code) << r.line;
        EXPECT_NE(r.line.find(c.says), std::string::npos) << r.line;
    }
    Outcome bad = parvolo({"--headless", "--mode", "career"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("go with --autopilot"), std::string::npos) << bad.output;
    Outcome windowRecord = parvolo({"--autopilot", "--record", dir.path() + "/w.rec"});
    EXPECT_EQ(windowRecord.code, 2);
    EXPECT_NE(windowRecord.output.find("--record works with --headless"), std::string::npos) << windowRecord.output;
    Outcome badMode = parvolo({"--headless", "--autopilot", "--mode", "rally"});
    EXPECT_EQ(badMode.code, 2);
    EXPECT_NE(badMode.output.find("career, parking or freeride"), std::string::npos) << badMode.output;
    Outcome badDriver = parvolo({"--headless", "--autopilot", "--driver", "robot"});
    EXPECT_EQ(badDriver.code, 2);
    EXPECT_NE(badDriver.output.find("--driver needs perfect or human"), std::string::npos) << badDriver.output;
}

TEST(AutopilotReplay, AReplayOfARecordedRunGivesTheSameHashes) {
    pv::test::TempDir dir;
    seed(dir.path(), {{"Cash", 500}, {"LevelCompletedparking", 9}});
    const std::string file = dir.path() + "/run.rec";
    Outcome rec = parvolo({"--headless", "--autopilot", "--mode", "parking", "--level", "9", "--data-dir", dir.path(),
                       "--record", file});
    ASSERT_EQ(rec.code, 0) << rec.line;
    std::vector<std::string> recorded = rec.hashes();
    ASSERT_GT(recorded.size(), 5u) << "a hash every 60 frames";

    // The recording holds the saved game it started from: the replay needs no data folder and
    // leaves the one on disk alone.
    Outcome replay = parvolo({"--replay", file});
    ASSERT_EQ(replay.code, 0) << tail(replay.output, 3000);
    EXPECT_EQ(replay.hashes(), recorded);
    EXPECT_EQ(saved(dir.path(), {"LevelCompletedparking"})["LevelCompletedparking"], 10);

    // The hashes do tell runs apart: the recording with its second half of inputs left out ends
    // elsewhere.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    const long endFrame = std::stol(lines.back().substr(4));  // the closing "end N"
    std::string cut;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        bool event = !l.empty() && std::isdigit(static_cast<unsigned char>(l[0]));  // "431 axis ..."
        if (!event || std::stol(l) <= endFrame / 2) cut += l + "\n";
    }
    std::ofstream(dir.path() + "/cut.rec") << cut << "end " << endFrame << "\n";
    Outcome other = parvolo({"--replay", dir.path() + "/cut.rec"});
    ASSERT_EQ(other.code, 1) << other.output.substr(0, 2000);
    EXPECT_NE(other.output.find("replay: diverged at frame "), std::string::npos) << tail(other.output, 2000);
    EXPECT_NE(other.output.find("diverged from the recording at frame"), std::string::npos);
    ASSERT_EQ(other.hashes().size(), recorded.size());
    EXPECT_EQ(other.hashes().front(), recorded.front());
    EXPECT_NE(other.hashes().back(), recorded.back());

    // A recording knows the content it was made with.
    Outcome elsewhere =
        parvolo({"--replay", file, "--content", std::string(PARVOLO_SOURCE_DIR) + "/tests/data/binary"});
    EXPECT_EQ(elsewhere.code, 1) << elsewhere.output;
    EXPECT_NE(elsewhere.output.find("was recorded with other content"), std::string::npos) << elsewhere.output;

    Outcome broken = parvolo({"--replay", dir.path() + "/missing.rec"});
    EXPECT_EQ(broken.code, 2);
}

TEST(AutopilotScript, TheScriptCommandHandsTheGameToTheAutopilot) {
    pv::test::TempDir dir;
    const std::string script = dir.path() + "/drive.txt";
    std::ofstream(script) << "set int Cash 500\n"
                             "autopilot on parking 1\n"
                             "seconds 60\n"
                             "expect scene SampleScene 2\n"
                             "expect active @Gamemanager.panelGameCompleat\n"
                             "expect int LevelCompletedparking 2\n"
                             "expect int BuyParkingMode 1\n"
                             "autopilot off\n";
    Outcome r = parvolo({"--headless", "--script", script, "--data-dir", dir.path()});
    EXPECT_EQ(r.code, 0) << tail(r.output, 3000);
    EXPECT_NE(r.output.find("autopilot: parking level 1 won"), std::string::npos) << "its result line";
}

// ---- the same levels in the real window -------------------------------------------------------

// The last processor this test may run on: the window runs are held to that one core.
int oneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    int last = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) last = c;
    return last;
}

struct WindowCase {
    const char* mode;
    int level;
    std::map<std::string, int> store;  // the saved game it starts from
    bool inSlowBuild;                   // also under the sanitizers
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.mode << " level " << c.level; }

class WindowByAutopilot : public ::testing::TestWithParam<WindowCase> {};

// The real player (SDL's offscreen driver, Mesa's software GL drawing on one thread) on one core at
// the highest quality level, with no textures kept from an earlier run: a slow frame rate, so the
// autopilot meets the daily gift, the ads and the panels in another order than at fixed 1/60 s
// frames. It must win as headless does, end with the same
// status, leave the same cash and unlocks, and print the same frame-time figures with --stats.
TEST_P(WindowByAutopilot, WinsOnOneSlowCoreWithTheSameResultAsHeadless) {
    const WindowCase& c = GetParam();
    sampleOnly(c.inSlowBuild);
    if (IsSkipped()) return;  // the skip in the helper ends only the helper
    pv::test::TempDir windowDir, headlessDir, textureCache;
    if (!c.store.empty()) {
        seed(windowDir.path(), c.store);
        seed(headlessDir.path(), c.store);
    }
    const std::vector<std::string> level = {"--autopilot", "--mode", c.mode, "--level", std::to_string(c.level),
                                            "--stats"};
    auto with = [&](std::vector<std::string> args, const std::string& dir) {
        args.insert(args.begin(), level.begin(), level.end());
        args.insert(args.end(), {"--data-dir", dir});
        return args;
    };
    Outcome window = parvolo(with({"--quality", "5", "--mute", "--width", "960", "--height", "540"}, windowDir.path()),
                             "taskset -c " + std::to_string(oneCore()) +
                                 " env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1"
                                 " LP_NUM_THREADS=1 XDG_CACHE_HOME=" + quoted(textureCache.path()) + " ");
    std::printf("window: %s\n", window.line.c_str());
    if (window.code == 2 && (window.output.find("no window could be opened") != std::string::npos ||
                             window.output.find("this build has no window") != std::string::npos))
        GTEST_SKIP() << "no window in this build or machine: " << tail(window.output, 400);
    ASSERT_EQ(window.code, 0) << window.line << "\n" << tail(window.output, 6000);
    EXPECT_NE(window.line.find(" won in "), std::string::npos) << window.line;
    EXPECT_NE(window.output.find("frame time median"), std::string::npos) << "--stats prints its figures";

    Outcome headless = parvolo(with({"--headless"}, headlessDir.path()));
    ASSERT_EQ(headless.code, window.code) << headless.line << "\n" << tail(headless.output, 3000);
    EXPECT_EQ(headless.store, window.store) << "the same cash and unlocks in both";
    EXPECT_NE(headless.output.find("frame time median"), std::string::npos) << "headless --stats prints the same figures";

    const std::string mode = c.mode;
    auto keys = saved(windowDir.path(), {"Cash", "LevelCompleted", "LevelCompletedparking", "coins"});
    if (mode == "career") {
        EXPECT_EQ(keys["Cash"], 200);
        EXPECT_EQ(keys["LevelCompleted"], c.level + 1);
        EXPECT_TRUE(window.shows("CompletePanel")) << window.panels;
    } else {
        EXPECT_GT(window.coins, 0) << window.line;
        EXPECT_EQ(keys["Cash"], 5 * window.coins) << "500 for the mode, then 5 a coin";
        EXPECT_EQ(keys["LevelCompletedparking"], c.level + 1);
        EXPECT_TRUE(window.shows("panelGameCompleat")) << window.panels;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, WindowByAutopilot,
                         ::testing::Values(WindowCase{"career", 1, {}, false},
                                           WindowCase{"parking", 1, {{"Cash", 500}}, false}),
                         [](const auto& info) { return std::string(info.param.mode) + std::to_string(info.param.level); });

// A window that ends before the level does (closed, or --frames done) ends the run as a stopped
// headless one: its result line, the saved game's line, and exit 1.
TEST(WindowByAutopilot, AWindowEndedBeforeTheResultSaysStoppedAndExitsLost) {
    pv::test::TempDir dir, textureCache;
    Outcome r = parvolo({"--autopilot", "--mode", "career", "--level", "1", "--frames", "30", "--mute", "--width", "480",
                         "--height", "270", "--data-dir", dir.path()},
                        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 XDG_CACHE_HOME=" +
                            quoted(textureCache.path()) + " ");
    if (r.code == 2 && (r.output.find("no window could be opened") != std::string::npos ||
                        r.output.find("this build has no window") != std::string::npos))
        GTEST_SKIP() << "no window in this build or machine: " << tail(r.output, 400);
    EXPECT_EQ(r.code, 1) << tail(r.output, 3000);
    EXPECT_NE(r.line.find("career level 1 lost"), std::string::npos) << r.line;
    EXPECT_NE(r.line.find("stopped"), std::string::npos) << r.line;
    EXPECT_EQ(r.store, "autopilot: store Cash 0, LevelCompleted 0, LevelCompletedparking 0, coins 0")
        << "30 frames in, a fresh saved game is still in the menu";
    EXPECT_NE(r.output.find("autopilot: no level manager"), std::string::npos) << tail(r.output, 3000);
}

}  // namespace
