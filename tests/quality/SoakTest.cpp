// A long run (scripts/soak.sh; skipped unless PARVOLO_SOAK_MINUTES is set): the autopilot plays
// every level in a loop, headless, for that many minutes of game time, on a saved game in a
// temporary folder, as the binary runs it. Career, parking and free ride take turns (career 1,
// parking 1, free ride, career 2, parking 2, ...), so every scene has been visited after the first
// round; from then on the resident memory must stay flat, and nothing may be logged as an error
// the whole time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Scenes.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

double residentMb() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Target {
    int mode, level;
};

// Career 1, parking 1, free ride, career 2, parking 2, free ride, ... every level of each mode in
// turn, as long as the run lasts.
Target nextTarget(long turn) {
    const int kind = int(turn % 3);
    const long round = turn / 3;
    if (kind == 0) return {Autopilot::Career, int(round % 10) + 1};
    if (kind == 1) return {Autopilot::Parking, int(round % 40) + 1};
    return {Autopilot::FreeRide, 1};
}

TEST(QualitySoak, AutopilotPlaysEveryLevelInALoopWithFlatMemoryAndNoErrors) {
    const char* minutesText = std::getenv("PARVOLO_SOAK_MINUTES");
    if (!minutesText) GTEST_SKIP() << "a long run: scripts/soak.sh (PARVOLO_SOAK_MINUTES=30)";
    const double minutes = std::max(1.0, std::atof(minutesText));
    const long totalFrames = long(minutes * 3600);

    test::TempDir dir;
    TypeRegistry::instance().resetAllStatics();
    EngineOptions options;
    options.dataDirectory = dir.path();
    Engine engine(options);
    installContent(engine, std::string(PARVOLO_SOURCE_DIR) + "/content");
    // A player who has unlocked and bought everything, so that every level can be chosen.
    PreferenceStore& store = engine.store();
    store.SetInt("Privacy", 1);
    store.SetInt("LevelCompleted", 10);
    store.SetInt("LevelCompletedparking", 40);
    store.SetInt("BuyParkingMode", 1);
    store.SetInt("BuyFreeMode", 1);
    engine.scenes().loadScene(Scenes::Boot);

    struct Sample {
        double minute, mb;
    };
    std::vector<Sample> samples;
    std::vector<std::string> results;
    long frames = 0, turn = 0;
    int won = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    while (frames < totalFrames) {
        const Target t = nextTarget(turn++);
        if (Autopilot* old = Autopilot::find(engine)) engine.destroyImmediate(&old->gameObject());
        if (turn > 1) engine.scenes().loadScene(Scenes::MainMenu);
        Ref<Autopilot> pilot(Autopilot::attach(engine, t.mode, t.level));
        const long levelEnd = std::min(totalFrames, frames + 60L * 600);  // ten minutes a level at most
        for (; frames < levelEnd && pilot && pilot->outcome() == Autopilot::Outcome::Playing; ++frames) {
            engine.frame(1.0 / 60.0);
            if (frames % 3600 == 0) samples.push_back({double(frames) / 3600.0, residentMb()});
        }
        ASSERT_TRUE(pilot) << "the autopilot went away";
        if (pilot->outcome() == Autopilot::Outcome::Playing) continue;  // the run is over
        results.push_back(pilot->result().line());
        won += pilot->outcome() == Autopilot::Outcome::Won;
        EXPECT_NE(pilot->outcome(), Autopilot::Outcome::CouldNotRun) << results.back();
    }
    samples.push_back({double(frames) / 3600.0, residentMb()});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::printf("soak: %.1f minutes of game time in %.0f s, %zu levels played, %d won\n",
                double(frames) / 3600.0, wall, results.size(), won);
    std::printf("soak: resident memory by game minute:");
    for (const auto& s : samples) std::printf(" %.0f:%.1f", s.minute, s.mb);
    std::printf(" (MB)\n");

    // Nothing logged as an error.
    std::string errors;
    for (const auto& line : engine.log().lines())
        if (line.level == Log::Level::Error) errors += "  " + line.text + "\n";
    EXPECT_EQ(engine.log().errorCount(), 0u) << "errors logged:\n" << errors;

    // Flat memory: after the first third of the run (every scene visited by then), the peak of the
    // last third stays within 5 % + 8 MB of the peak of the middle third.
    ASSERT_GE(samples.size(), 6u) << "too short a run to tell";
    const size_t third = samples.size() / 3;
    double middle = 0, last = 0;
    for (size_t i = third; i < 2 * third; ++i) middle = std::max(middle, samples[i].mb);
    for (size_t i = 2 * third; i < samples.size(); ++i) last = std::max(last, samples[i].mb);
    std::printf("soak: peak resident memory, middle third %.1f MB, last third %.1f MB\n", middle, last);
    EXPECT_LE(last, middle * 1.05 + 8.0) << "resident memory keeps growing";
    engine.shutdown();
}

}  // namespace
}  // namespace pv
