// The real game, headless, playing on a saved game in a temporary folder, is killed (SIGKILL) at
// random moments again and again: during start-up, while it loads and locks the store, while it
// plays and while it saves. After each kill the saved game must still read as a whole file, and
// it may lose at most the last second of play: cash and unlocks never go back further than that,
// and never show more than was played.
//
// The game plays a headless script that prints the store (`dump`) every 15 frames; the script is
// the player: in the menu it watches rewarded videos (100 cash each), in career it completes each
// level and goes on to the next (200 cash and the next level unlocked). The store writes what has
// been unsaved for a second (60 frames) within that second, so the values of the dump printed
// five dumps (75 frames) before the last one seen must be on the disk after the kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, long long>;

// The keys that only ever grow while the scripts play.
const std::vector<std::string> growingKeys = {"Cash", "LevelCompleted", "LevelCompletedparking"};

constexpr int dumpEvery = 15;    // frames between dumps
constexpr int dumpsBehind = 5;   // 75 frames: more than the store's second of grace
constexpr int minimumKills = 3;  // per shard, however slow the build (sanitizers) or the machine

struct Run {
    std::vector<Values> dumps;  // in order, complete lines only
    std::string output;
    bool killed = false;
};

Values valuesOf(const nlohmann::json& j) {
    Values v;
    for (const auto& k : growingKeys)
        if (j.contains(k) && j[k].is_number_integer()) v[k] = j[k].get<long long>();
    return v;
}

// The child's output so far: complete lines only are taken as dumps.
void takeDumps(Run& r) {
    r.dumps.clear();
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // no line end yet: an unfinished line
        if (line.empty() || line[0] != '{') continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) r.dumps.push_back(valuesOf(j));
    }
}

// Starts the game on `script`; kills it `delay` after the first dump appears (or, when
// `fromSpawn`, `delay` after it was started, whatever it is doing then).
Run playAndKill(const std::vector<std::string>& args, std::chrono::milliseconds delay, bool fromSpawn) {
    Run r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<std::string> all{PARVOLO_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int e = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (e != 0) {
        ::close(fds[0]);
        return r;
    }
    const auto started = Clock::now();
    auto killAt = fromSpawn ? started + delay : Clock::time_point::max();
    const auto giveUp = started + std::chrono::seconds(30);
    bool open = true;
    while (open) {
        const auto now = Clock::now();
        if (now >= killAt || now >= giveUp) break;
        const auto wait = std::min(killAt, giveUp) - now;
        pollfd p{fds[0], POLLIN, 0};
        int ready =
            ::poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1);
        if (ready <= 0) continue;
        char buf[8192];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            open = false;  // the game ended by itself
            break;
        }
        r.output.append(buf, size_t(n));
        if (killAt == Clock::time_point::max() && r.output.find("\n{") != std::string::npos)
            killAt = Clock::now() + delay;
    }
    if (open) {
        ::kill(pid, SIGKILL);
        r.killed = true;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, size_t(n));
    ::close(fds[0]);
    r.killed = r.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    takeDumps(r);
    return r;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The saved game as a new run finds it: the main file must read whole (the store never leaves a
// half-written one there); before the first save there is none.
::testing::AssertionResult readSaved(const std::string& dir, Values& out) {
    out.clear();
    if (!fs::exists(dir)) return ::testing::AssertionSuccess();  // a fresh install
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            return ::testing::AssertionFailure() << "a damaged file was set aside: " << e.path();
    const fs::path main = fs::path(dir) / PreferenceStore::fileName;
    if (!fs::exists(main)) {
        if (fs::exists(fs::path(dir) / PreferenceStore::backupName))
            return ::testing::AssertionFailure() << "a backup without a main file";
        return ::testing::AssertionSuccess();
    }
    PreferenceStore s;
    std::string why;
    if (s.parse(readFile(main), why) != PreferenceStore::ParseResult::Ok)
        return ::testing::AssertionFailure() << "the saved game does not read: " << why;
    for (const auto& k : growingKeys)
        if (s.HasKey(k)) out[k] = s.GetInt(k);
    return ::testing::AssertionSuccess();
}

long long at(const Values& v, const std::string& k) {
    auto it = v.find(k);
    return it == v.end() ? 0 : it->second;
}

// One kind of play, killed `kills` times. `script(saved)` writes the script for a run starting
// from the saved values; `maxStep` is the most a key can grow between two dumps.
struct Campaign {
    std::string scene;
    std::vector<std::string> extraArgs;
    std::function<std::string(const Values&)> script;
    Values maxStep;
    int kills = 0;
    int maxPlayMs = 0;   // kill within this long after play starts
    int maxStartMs = 0;  // or, for some runs, this long after the process starts
};

void runCampaign(const Campaign& c, const std::string& dir, unsigned seed) {
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (PARVOLO_KILL_SEED to repeat)");
    const std::string data = dir + "/data", scriptFile = dir + "/play.txt";
    Values saved;
    ASSERT_TRUE(readSaved(data, saved));
    int killed = 0, midPlay = 0, midSave = 0;
    // A slow build (sanitizers) or a busy machine gets fewer kills rather than a timeout.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    int wanted = c.kills;
    for (int round = 0; killed < wanted && round < c.kills * 2; ++round) {
        if (Clock::now() > deadline && killed >= minimumKills) wanted = killed;
        SCOPED_TRACE("round " + std::to_string(round));
        std::ofstream(scriptFile, std::ios::trunc) << c.script(saved);
        const bool fromSpawn = rng() % 8 == 0;  // now and then anywhere in start-up
        const int ms = int(rng() % unsigned(fromSpawn ? c.maxStartMs : c.maxPlayMs));
        std::vector<std::string> args{"--headless", "--scene",  c.scene,   "--data-dir",
                                      data,         "--script", scriptFile};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        Run r = playAndKill(args, std::chrono::milliseconds(ms), fromSpawn);
        killed += r.killed;
        midPlay += r.killed && !r.dumps.empty();
        ASSERT_EQ(r.output.find("another Parvolo is running"), std::string::npos)
            << "the lock outlived its process";
        ASSERT_EQ(r.output.find("damaged"), std::string::npos) << r.output.substr(0, 2000);
        if (!r.killed) {
            ASSERT_NE(r.output.find("script: passed"), std::string::npos)
                << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        }

        Values now;
        ASSERT_TRUE(readSaved(data, now));
        midSave +=
            r.killed && fs::exists(fs::path(data) / PreferenceStore::tempName);  // killed inside a save
        // What was surely saved: the values of five dumps before the last one the game printed, or
        // what the run started from.
        Values sure = saved;
        if (r.dumps.size() > size_t(dumpsBehind)) sure = r.dumps[r.dumps.size() - 1 - dumpsBehind];
        if (!r.killed && !r.dumps.empty()) sure = r.dumps.back();  // a clean exit saves everything
        const Values& last = r.dumps.empty() ? saved : r.dumps.back();
        for (const auto& k : growingKeys) {
            EXPECT_GE(at(now, k), at(saved, k)) << k << " went back from the previous run";
            EXPECT_GE(at(now, k), at(sure, k)) << k << " lost more than the last second of play";
            EXPECT_LE(at(now, k), at(last, k) + at(c.maxStep, k)) << k << " holds more than was played";
        }
        if (::testing::Test::HasFailure()) return;
        saved = now;
    }
    EXPECT_GE(killed, wanted) << "the game ended by itself too often; make the script longer";
    EXPECT_GE(midPlay, wanted / 2) << "too few kills landed during play";
    if (wanted < c.kills) std::printf("out of time: %d of %d kills\n", wanted, c.kills);
    std::printf(
        "%d kills, %d during play, %d inside a save; saved at the end: Cash %lld, LevelCompleted %lld\n",
        killed, midPlay, midSave, at(saved, "Cash"), at(saved, "LevelCompleted"));
}

unsigned seed() {
    if (const char* s = std::getenv("PARVOLO_KILL_SEED")) return unsigned(std::strtoul(s, nullptr, 10));
    return unsigned(std::random_device{}());
}

std::string dumpsFor(int frames) {
    std::string s;
    for (int f = 0; f < frames; f += dumpEvery) s += "frames " + std::to_string(dumpEvery) + "\ndump\n";
    return s;
}

// Each campaign runs in shards of its own saved game and random moments, so that ctest runs
// them side by side: 3 x 50 kills in the menu, 2 x 25 in career.
class QualityKillMenu : public ::testing::TestWithParam<int> {};
class QualityKillCareer : public ::testing::TestWithParam<int> {};

// Menu: a rewarded video every 60 frames (the simulated network loads and pays quickly). The
// script is long enough that a fast build is still playing when the kill comes; a killed run
// stops there whatever its length.
TEST_P(QualityKillMenu, RewardsSurviveKillsAtRandomMoments) {
    test::TempDir dir;
    Campaign c;
    c.scene = "MainMenu";
    c.extraArgs = {"--ad-latency", "0.05", "--ad-rewarded-duration", "0.2", "--ad-duration", "0.1"};
    c.script = [](const Values&) {
        std::string s = dumpsFor(60);
        for (int i = 0; i < 240; ++i) s += "call gui.reardedvideo\n" + dumpsFor(60);
        return s;
    };
    c.maxStep = {{"Cash", 100}, {"LevelCompleted", 1}, {"LevelCompletedparking", 1}};
    c.kills = 50;
    c.maxPlayMs = 450;
    c.maxStartMs = 400;
    runCampaign(c, dir.path(), seed() + unsigned(GetParam()));
}

// Career: each level completed and the next one loaded, from whatever level the saved game is at;
// level 10 is replayed once reached.
TEST_P(QualityKillCareer, ProgressSurvivesKillsAtRandomMoments) {
    test::TempDir dir;
    {
        PreferenceStore first;
        ASSERT_TRUE(first.open(dir.path() + "/data"));
        first.SetInt("Level", 1);
        first.SetInt("LevelCompleted", 1);
        first.SetInt("Privacy", 1);
        ASSERT_TRUE(first.flush());
    }
    Campaign c;
    c.scene = "SampleScene 1";
    c.script = [&](const Values&) {
        PreferenceStore s;
        std::string why;
        s.parse(readFile(dir.path() + "/data/" + PreferenceStore::fileName), why);
        int level = std::clamp(s.GetInt("Level"), 1, 10);
        std::string out = dumpsFor(15);
        for (int i = 0; i < 40; ++i) {
            out += "call GameManager.LevelComplete\n" + dumpsFor(15);
            out += level < 10 ? "call GameManager.orignalNext\n" : "call GameManager.Restart\n";
            out += dumpsFor(15);
            level = std::min(level + 1, 10);
        }
        return out;
    };
    c.maxStep = {{"Cash", 200}, {"LevelCompleted", 1}, {"LevelCompletedparking", 0}};
    c.kills = 25;
    c.maxPlayMs = 700;
    c.maxStartMs = 1500;
    runCampaign(c, dir.path(), seed() + 100 + unsigned(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Shards, QualityKillMenu, ::testing::Values(0, 1, 2));
INSTANTIATE_TEST_SUITE_P(Shards, QualityKillCareer, ::testing::Values(0, 1));

}  // namespace
}  // namespace pv
