// The game's budgets, measured in one run so that they compare with each other on a busy machine:
// - Frame/NAME: one frame of every scene of the build list but the boot (game logic, engine
//   systems, physics; everything but drawing), as the median and 99th percentile of the frames.
//   Career plays each of its levels, parking a spread of its levels, the bus driven from the
//   keyboard. Budget: 2 ms of the 16.7 ms frame.
// - Frame/SampleScene 3 x4 traffic: free ride with each traffic car joined by three more spread
//   along its route, to show how the frame grows with traffic.
// - Load/NAME: from asking for a scene to the end of its first frame, cold (the procedural asset
//   cache emptied first: what the first visit of a run costs) and warm (a later visit). Budget:
//   200 ms.
// - Startup: a fresh engine to the end of the first menu frame, in this process and as the real
//   binary (process start to exit after one menu frame).
// - Memory/career run: peak resident memory of a child process that boots the game and lets the
//   autopilot play the whole career (all ten levels, one after the other). Budget: 200 MB.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>

#include "bench/support/GameBench.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "game/autopilot/Autopilot.h"
#include "game/vehicle/TrafficAI.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv::bench {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double frameTime = 1.0 / 60.0;
constexpr double frameBudgetUs = 2000;
constexpr double loadBudgetMs = 200;
constexpr double memoryBudgetMb = 200;
const char* const emptyScene = "Bench Empty";

// ---- frames -----------------------------------------------------------------------------------

struct FramePlan {
    std::vector<int> levels;  // each played in turn, from a fresh load
    int framesPerLevel = 0;
    int total() const { return int(levels.size()) * framesPerLevel; }
};

FramePlan planFor(const std::string& scene) {
    if (scene == Scenes::Career) return {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 360};
    if (scene == Scenes::Parking) return {{1, 8, 16, 24, 32, 40}, 600};
    return {{1}, 3600};
}

void runFrames(benchmark::State& state, const std::string& content, const std::string& scene,
               const std::string& label) {
    auto engine = freshEngine(content);
    const FramePlan plan = planFor(scene);
    std::vector<double> us;
    us.reserve(size_t(plan.total()));
    size_t nextLevel = 0;
    int inLevel = plan.framesPerLevel;
    long frame = 0;
    bool left = false;  // the scene went elsewhere by itself during a level
    for (auto _ : state) {
        if (inLevel >= plan.framesPerLevel) {
            preparePlayer(engine->store(), scene, plan.levels[nextLevel++ % plan.levels.size()]);
            engine->scenes().loadScene(scene);
            for (int i = 0; i < 60; ++i) engine->frame(frameTime);  // load and settle, not timed
            inLevel = 0;
        }
        if (isGameplay(scene)) drive(engine->input(), frame);
        auto t0 = Clock::now();
        engine->frame(frameTime);
        double dt = microsSince(t0);
        us.push_back(dt);
        state.SetIterationTime(dt * 1e-6);
        ++inLevel;
        ++frame;
        left |= engine->scenes().activeSceneName() != scene;
    }
    const Percentiles p = percentiles(us);
    // The traffic must really move for its cost to count: the share of traffic cars whose
    // follower is at cruising speed in the last frame.
    int cars = 0, cruising = 0;
    if (Scene* active = engine->activeScene())
        active->forEach([&](SceneObject& o) {
            if (auto* ai = o.getComponent<TrafficAI>()) {
                ++cars;
                cruising += ai->lastDecision() == TrafficAI::Decision::Cruise;
            }
            return true;
        });
    if (cars) state.counters["traffic_cruising"] = double(cruising) / double(cars);
    state.counters["median_us"] = p.median;
    state.counters["p99_us"] = p.p99;
    state.counters["components"] = double(engine->componentCount());
    std::string note = left ? "(the scene left by itself during a level) " : "";
    if (cars)
        note += "(" + std::to_string(cars) + " traffic cars, " + std::to_string(cruising) + " cruising)";
    report("Frame/" + label + " median", p.median, "us", frameBudgetUs, note);
    report("Frame/" + label + " p99", p.p99, "us", frameBudgetUs, note);
}

// ---- four times the traffic ------------------------------------------------------------------

struct Point {
    double x = 0, y = 0, z = 0;
};
Point pointOf(const json& o) {
    const json& p = o.at("transform").at("position");
    return {p.at(0).get<double>(), p.at(1).get<double>(), p.at(2).get<double>()};
}
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

json* childNamed(json& o, const std::string& name) {
    if (!o.contains("children")) return nullptr;
    for (auto& c : o["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}
json* componentOf(json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (auto& c : o["components"])
        if (c.value("component", "") == type) return &c;
    return nullptr;
}

// Every reference to `from` or to an object under it now names `to` instead.
void renameReferences(json& j, const std::string& from, const std::string& to) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == from || s.starts_with(from + "/")) j = to + s.substr(from.size());
    } else if (j.is_structured()) {
        for (auto& v : j) renameReferences(v, from, to);
    }
}

// A route: its points in order, and the distance along it from its first point to each.
struct Route {
    std::vector<std::string> names;
    std::vector<Point> points;
    std::vector<double> along;  // along[i]: distance from point 0 to point i; along[n]: the loop
    double length() const { return along.back(); }
};

// Gives each traffic car of the CityTraffic prefab three more on its route, at a quarter, a half
// and three quarters of the way to the car ahead, heading the same way, so the traffic is four
// times as dense and still flows. Returns the number of cars before.
int quadrupleTraffic(json& traffic) {
    json* routes = childNamed(traffic, "Routes");
    json* cars = childNamed(traffic, "Cars");
    if (!routes || !cars) return 0;
    std::map<std::string, Route> byName;
    for (auto& r : (*routes)["children"]) {
        Route route;
        for (auto& p : r["children"]) {
            route.names.push_back(p.at("name").get<std::string>());
            route.points.push_back(pointOf(p));
        }
        route.along.push_back(0);
        for (size_t i = 0; i < route.points.size(); ++i)
            route.along.push_back(route.along.back() +
                                  distance(route.points[i], route.points[(i + 1) % route.points.size()]));
        byName[r.at("name").get<std::string>()] = std::move(route);
    }
    struct Car {
        json original;
        std::string route;
        double at = 0;  // distance along its route
    };
    std::map<std::string, std::vector<Car>> onRoute;
    for (auto& c : (*cars)["children"]) {
        json* follower = componentOf(c, "WaypointFollower");
        if (!follower) continue;
        // "Routes/R1/P2": the route, and the point the car heads for first.
        const std::string first = follower->at("waypoints").at(0).get<std::string>();
        const size_t a = first.find('/'), b = first.find('/', a + 1);
        const std::string routeName = first.substr(a + 1, b - a - 1), pointName = first.substr(b + 1);
        const Route& r = byName.at(routeName);
        const size_t n = r.names.size();
        const size_t next = size_t(std::find(r.names.begin(), r.names.end(), pointName) - r.names.begin());
        const size_t prev = (next + n - 1) % n;
        onRoute[routeName].push_back({c, routeName, r.along[prev] + distance(r.points[prev], pointOf(c))});
    }
    int before = 0;
    for (auto& [routeName, list] : onRoute) {
        const Route& r = byName.at(routeName);
        const size_t n = r.names.size();
        std::sort(list.begin(), list.end(), [](const Car& x, const Car& y) { return x.at < y.at; });
        for (size_t i = 0; i < list.size(); ++i) {
            ++before;
            double gap = (i + 1 < list.size() ? list[i + 1].at : list[0].at + r.length()) - list[i].at;
            const std::string name = list[i].original.at("name").get<std::string>();
            for (int k = 1; k <= 3; ++k) {
                const double at = std::fmod(list[i].at + gap * k / 4.0, r.length());
                size_t seg = 0;
                while (seg + 1 < n && r.along[seg + 1] <= at) ++seg;
                const Point from = r.points[seg], to = r.points[(seg + 1) % n];
                const double t = (at - r.along[seg]) / std::max(1e-9, r.along[seg + 1] - r.along[seg]);
                json clone = list[i].original;
                const std::string cloneName = name + " x" + std::to_string(k);
                clone["name"] = cloneName;
                renameReferences(clone, "Cars/" + name, "Cars/" + cloneName);
                json waypoints = json::array();
                for (size_t j = 1; j <= n; ++j)
                    waypoints.push_back("Routes/" + routeName + "/" + r.names[(seg + j) % n]);
                (*componentOf(clone, "WaypointFollower"))["waypoints"] = waypoints;
                const double y = clone["transform"]["position"][1].get<double>();
                clone["transform"]["position"] = {from.x + (to.x - from.x) * t, y,
                                                  from.z + (to.z - from.z) * t};
                clone["transform"]["rotation"] = {0, std::atan2(to.x - from.x, to.z - from.z) * 180.0 / M_PI,
                                                  0};
                (*cars)["children"].push_back(std::move(clone));
            }
        }
    }
    return before;
}

// A copy of the content folder (links to the files) whose CityTraffic prefab has four times the
// cars. Empty when the content has no such prefab.
std::string heavyTrafficContent(const std::string& dir) {
    const fs::path src = sourceContent();
    const fs::path prefab = src / "prefabs" / "CityTraffic.json";
    if (!fs::exists(prefab)) return {};
    for (const auto& e : fs::directory_iterator(src)) {
        if (e.path().filename() == "prefabs") continue;
        fs::create_symlink(e.path(), fs::path(dir) / e.path().filename());
    }
    fs::create_directory(fs::path(dir) / "prefabs");
    for (const auto& e : fs::directory_iterator(src / "prefabs"))
        if (e.path().filename() != "CityTraffic.json")
            fs::create_symlink(e.path(), fs::path(dir) / "prefabs" / e.path().filename());
    json traffic = SceneLoader::readJson(prefab.string(), "prefabs/CityTraffic.json");
    const int cars = quadrupleTraffic(traffic);
    std::ofstream(fs::path(dir) / "prefabs" / "CityTraffic.json") << traffic.dump(1);
    std::printf("x4 traffic: %d traffic cars became %d\n", cars, cars * 4);
    return dir;
}

// ---- scene loads and start-up ---------------------------------------------------------------

// Cold: the procedural asset cache emptied before each load, as at the first visit of a run.
// Warm: a later visit, the scene's meshes, textures and sounds already made.
void runLoad(benchmark::State& state, const std::string& scene, bool cold) {
    auto engine = freshEngine();
    SceneManager::registerBuilder(emptyScene, [](Scene&) {});
    auto list = engine->scenes().buildList();
    list.push_back(emptyScene);
    engine->scenes().setBuildList(list);
    std::vector<double> ms;
    if (!cold) {
        engine->scenes().loadScene(scene);
        engine->frame(frameTime);
    }
    for (auto _ : state) {
        engine->scenes().loadScene(emptyScene);
        engine->frame(frameTime);
        if (cold) Assets::clearCache();
        preparePlayer(engine->store(), scene, 1);
        auto t0 = Clock::now();
        engine->scenes().loadScene(scene);
        engine->frame(frameTime);
        double dt = microsSince(t0);
        if (engine->scenes().activeSceneName() != scene)
            state.SkipWithError(("could not load " + scene).c_str());
        ms.push_back(dt / 1000.0);
        state.SetIterationTime(dt * 1e-6);
    }
    report("Load/" + scene + (cold ? " (cold)" : " (warm)"), percentiles(ms).median, "ms", loadBudgetMs);
}

void BM_StartupInProcess(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        Assets::clearCache();
        auto t0 = Clock::now();
        auto engine = freshEngine();
        preparePlayer(engine->store(), Scenes::MainMenu, 1);
        engine->scenes().loadScene(Scenes::MainMenu);
        engine->frame(frameTime);
        double dt = microsSince(t0);
        ms.push_back(dt / 1000.0);
        state.SetIterationTime(dt * 1e-6);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    report("Startup: engine to first menu frame", percentiles(ms).median, "ms");
}

void BM_StartupBinary(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        TempFolder data;
        ChildRun r = runBinary(
            {"--headless", "--scene", Scenes::MainMenu, "--frames", "1", "--data-dir", data.path()});
        if (!r.ok) state.SkipWithError("the binary failed");
        ms.push_back(r.wallMs);
        state.SetIterationTime(r.wallMs * 1e-3);
    }
    report("Startup: binary start, one menu frame, exit", percentiles(ms).median, "ms");
}

// The boot scene's splash is timed in game seconds by design; this is how long it shows and what
// its frames cost together.
void BM_BootToMenu(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = freshEngine();
        preparePlayer(engine->store(), Scenes::MainMenu, 1);
        engine->scenes().loadScene(Scenes::Boot);
        auto t0 = Clock::now();
        int frames = 0;
        while (engine->scenes().activeSceneName() != Scenes::MainMenu && frames < 60 * 60) {
            engine->frame(frameTime);
            ++frames;
        }
        double dt = microsSince(t0);
        state.SetIterationTime(dt * 1e-6);
        report("Boot splash until the menu (game time)", frames / 60.0, "s");
        report("Boot splash until the menu (CPU of its frames)", dt / 1000.0, "ms");
    }
}

// ---- memory of a whole career -----------------------------------------------------------------

// The child: boots the game as the binary does, then the autopilot plays each career level in
// turn from the menu, won or lost, all in this one process (every level is unlocked first, so
// a lost level does not end the run). Prints one summary line; the parent reads its peak memory.
int careerRunChild(const std::string& data) {
    auto engine = freshEngine(sourceContent(), data);
    engine->store().SetInt("LevelCompleted", 10);
    engine->store().SetInt("Privacy", 1);
    engine->scenes().loadScene(Scenes::Boot);
    int won = 0, played = 0;
    long frames = 0;
    for (int level = 1; level <= 10; ++level) {
        if (Autopilot* old = Autopilot::find(*engine)) engine->destroyImmediate(&old->gameObject());
        if (level > 1) engine->scenes().loadScene(Scenes::MainMenu);
        Ref<Autopilot> a(Autopilot::attach(*engine, Autopilot::Career, level));
        const long levelLimit = frames + 60L * 900;  // a quarter of an hour of game time a level
        for (; frames < levelLimit && a && a->outcome() == Autopilot::Outcome::Playing; ++frames)
            engine->frame(frameTime);
        if (!a) break;
        played += a->outcome() != Autopilot::Outcome::CouldNotRun;
        won += a->outcome() == Autopilot::Outcome::Won;
        std::printf("%s\n", a->result().line().c_str());
    }
    std::printf("career run: %d levels played, %d won, %.0f s of game time\n", played, won,
                double(frames) / 60.0);
    engine->shutdown();
    return played == 10 ? 0 : 1;
}

void BM_CareerRunMemory(benchmark::State& state) {
    const auto scenes = buildScenes();
    if (std::find(scenes.begin(), scenes.end(), Scenes::Career) == scenes.end()) {
        state.SkipWithError("no career scene in the build list yet");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        TempFolder dir;
        const std::string out = dir.path() + "/out.txt";
        ChildRun r = runSelf({"--career-run", dir.path() + "/data"}, out);
        std::ifstream in(out);
        std::string line, summary;
        while (std::getline(in, line))
            if (line.starts_with("career run:")) summary = line;
        if (!r.ok) state.SkipWithError(("the career run did not play every level: " + summary).c_str());
        state.SetIterationTime(r.wallMs * 1e-3);
        state.counters["peak_MB"] = double(r.maxRssKb) / 1024.0;
        report("Memory/career run, peak resident", double(r.maxRssKb) / 1024.0, "MB", memoryBudgetMb,
               "(" + summary.substr(std::min<size_t>(summary.size(), 12)) + ")");
    }
}

}  // namespace
}  // namespace pv::bench

int main(int argc, char** argv) {
    using namespace pv::bench;
    if (argc == 3 && std::string(argv[1]) == "--career-run") return careerRunChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    // Every case times itself (manual time) over a fixed number of iterations.
    auto add = [](const std::string& name, int iterations, benchmark::TimeUnit unit, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->UseManualTime()->Iterations(iterations)->Unit(unit);
    };
    const auto scenes = buildScenes();
    for (const auto& s : scenes)
        if (s != pv::Scenes::Boot)
            add("Frame/" + s, planFor(s).total(), benchmark::kMicrosecond,
                [s](benchmark::State& st) { runFrames(st, sourceContent(), s, s); });
    static TempFolder heavy;
    if (std::find(scenes.begin(), scenes.end(), pv::Scenes::FreeRide) != scenes.end())
        add("Frame/SampleScene 3 x4 traffic", planFor(pv::Scenes::FreeRide).total(), benchmark::kMicrosecond,
            [](benchmark::State& st) {
                static const std::string content = heavyTrafficContent(heavy.path());
                if (content.empty()) {
                    st.SkipWithError("no CityTraffic prefab");
                    for (auto _ : st) {
                    }
                    return;
                }
                runFrames(st, content, pv::Scenes::FreeRide, "SampleScene 3 x4 traffic");
            });
    for (bool cold : {true, false})
        for (const auto& s : scenes)
            add("Load/" + s + (cold ? " (cold)" : " (warm)"), 5, benchmark::kMillisecond,
                [s, cold](benchmark::State& st) { runLoad(st, s, cold); });
    add("Startup/in process", 5, benchmark::kMillisecond, BM_StartupInProcess);
    add("Startup/binary", 5, benchmark::kMillisecond, BM_StartupBinary);
    add("Startup/boot splash", 1, benchmark::kMillisecond, BM_BootToMenu);
    add("Memory/career run", 1, benchmark::kMillisecond, BM_CareerRunMemory);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // How the frame grows with traffic, in this run.
    const double one = figure("Frame/SampleScene 3 median"),
                 four = figure("Frame/SampleScene 3 x4 traffic median");
    if (one > 0 && four > 0) report("x4 traffic / x1 traffic (frame median)", four / one, "x");
    const double p1 = figure("Frame/SampleScene 3 p99"), p4 = figure("Frame/SampleScene 3 x4 traffic p99");
    if (p1 > 0 && p4 > 0) report("x4 traffic / x1 traffic (frame p99)", p4 / p1, "x");
    printFigures();
    return 0;
}
