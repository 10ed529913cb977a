#pragma once
// What the game benchmarks share: a fresh engine on a content folder, the store keys that put a
// scene where a player would be, a driver on the keyboard, frame-time percentiles, the real
// binary run as a child, and a closing table of each figure against its budget.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/Scenes.h"

namespace pv::bench {

inline std::string sourceContent() {
    return std::string(PARVOLO_SOURCE_DIR) + "/content";
}

using Clock = std::chrono::steady_clock;
inline double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The scenes of the build list, in order.
inline std::vector<std::string> buildScenes(const std::string& content = sourceContent()) {
    return SceneLoader(content).sceneNames();
}

// A fresh engine with the content installed and the statics of every component back to their
// first values, as at the start of a run. The store stays in memory unless a data folder is given.
// Nothing draws its frames, as in the headless runner.
inline std::unique_ptr<Engine> freshEngine(const std::string& content = sourceContent(),
                                           const std::string& data = "") {
    TypeRegistry::instance().resetAllStatics();
    EngineOptions options;
    options.dataDirectory = data;
    auto engine = std::make_unique<Engine>(options);
    engine->setDrawn(false);
    installContent(*engine, content);
    return engine;
}

// A player who has everything: every level unlocked, both modes bought, the privacy notice
// accepted, full volumes; `level` is the career or parking level to play.
inline void preparePlayer(PreferenceStore& s, const std::string& scene, int level) {
    s.SetInt("Privacy", 1);
    s.SetInt("LevelCompleted", 10);
    s.SetInt("LevelCompletedparking", 40);
    s.SetInt("BuyParkingMode", 1);
    s.SetInt("BuyFreeMode", 1);
    s.SetInt("Cars", 0);
    s.SetFloat("musicVol", 1.0f);
    s.SetFloat("CurVol", 1.0f);
    s.SetInt("Cash", 1000);
    if (scene == Scenes::Career) s.SetInt("Mode", 1), s.SetInt("Level", level);
    if (scene == Scenes::Parking) s.SetInt("Mode", 2), s.SetInt("Parking", level);
    if (scene == Scenes::FreeRide) s.SetInt("Mode", 3);
}

inline bool isGameplay(const std::string& scene) {
    return scene == Scenes::Career || scene == Scenes::Parking || scene == Scenes::FreeRide;
}

// Throttle on, a touch of steering now and then, a brake: the bus rolls, turns and stops over
// each ten seconds.
inline void drive(Input& in, long frame) {
    struct Step {
        long at;
        const char* key;
        bool down;
    };
    static const Step steps[] = {{0, "up", true},    {240, "left", true}, {300, "left", false},
                                 {420, "up", false}, {430, "down", true}, {520, "down", false}};
    for (const Step& s : steps)
        if (frame % 600 == s.at) s.down ? in.keyDown(s.key) : in.keyUp(s.key);
}

// Median and 99th percentile of a set of samples (nearest rank on the sorted samples).
struct Percentiles {
    double median = 0, p99 = 0, max = 0;
    size_t count = 0;
};
inline Percentiles percentiles(std::vector<double> v) {
    Percentiles p;
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[size_t(q * double(v.size() - 1) + 0.5)]; };
    p.median = at(0.5);
    p.p99 = at(0.99);
    p.max = v.back();
    p.count = v.size();
    return p;
}

// The real binary as a child: its wall time and its own resource use (peak memory included).
struct ChildRun {
    bool ok = false;  // exited with status 0
    int status = 0;
    double wallMs = 0;
    long maxRssKb = 0;  // peak resident memory of the child alone
};
inline ChildRun runProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::string& outputFile = "/dev/null") {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    ChildRun r;
    auto t0 = Clock::now();
    pid_t pid = -1;
    int e = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (e != 0) return r;
    struct rusage ru {};
    if (::wait4(pid, &r.status, 0, &ru) != pid) return r;
    r.wallMs = microsSince(t0) / 1000.0;
    r.maxRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    return r;
}
inline ChildRun runBinary(const std::vector<std::string>& args, const std::string& outputFile = "/dev/null") {
    return runProgram(PARVOLO_BINARY, args, outputFile);
}
// This benchmark program again, for work whose memory must be measured on its own.
inline ChildRun runSelf(const std::vector<std::string>& args, const std::string& outputFile = "/dev/null") {
    return runProgram(std::filesystem::read_symlink("/proc/self/exe").string(), args, outputFile);
}

// A temporary folder removed at exit of the scope.
class TempFolder {
  public:
    TempFolder() {
        std::string t = (std::filesystem::temp_directory_path() / "parvolo-bench-XXXXXX").string();
        if (::mkdtemp(t.data())) path_ = t;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The closing table: every figure of the run with its budget and the ratio of the two, so that
// figures taken on a busy machine still compare with each other within one run. A figure
// reported again (benchmark repetitions) shows the median of its values.
struct Figure {
    std::string what, unit;
    std::vector<double> values;
    double budget = 0;  // 0: no budget, shown for scale
    std::string note;
    double value() const { return percentiles(values).median; }
};
inline std::vector<Figure>& figures() {
    static std::vector<Figure> f;
    return f;
}
inline void report(const std::string& what, double value, const std::string& unit, double budget = 0,
                   const std::string& note = "") {
    for (auto& f : figures())
        if (f.what == what) {
            f.values.push_back(value);
            if (!note.empty()) f.note = note;
            return;
        }
    figures().push_back({what, unit, {value}, budget, note});
}
inline double figure(const std::string& what) {
    for (const auto& f : figures())
        if (f.what == what) return f.value();
    return 0;
}
// Prints the table; returns the number of figures over their budget.
inline int printFigures(std::FILE* out = stdout) {
    int over = 0;
    std::fprintf(out, "\n%-46s %13s %13s %6s\n", "figure", "value", "budget", "ratio");
    for (const auto& f : figures()) {
        const double v = f.value();
        char value[40], budget[40] = "", ratio[16] = "";
        std::snprintf(value, sizeof value, "%.4g %s", v, f.unit.c_str());
        if (f.budget > 0) {
            std::snprintf(budget, sizeof budget, "< %.4g %s", f.budget, f.unit.c_str());
            std::snprintf(ratio, sizeof ratio, "%.3f", v / f.budget);
            over += v >= f.budget;
        }
        std::fprintf(out, "%-46s %13s %13s %6s  %s%s\n", f.what.c_str(), value, budget, ratio,
                     f.budget > 0 && v >= f.budget ? "OVER BUDGET " : "", f.note.c_str());
    }
    std::fflush(out);
    return over;
}

}  // namespace pv::bench
