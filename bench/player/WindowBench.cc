// The window's frame in each gameplay scene at each quality level, drawn by the real renderer
// offscreen (whatever driver Mesa picks; llvmpipe without a GPU) at 1280x720. Each scene and
// level runs in a fresh child process, so its peak memory is its own. The camera path is fixed:
// the game's chase camera while the bus drives a fixed keyboard sequence from the scene's start
// (300 frames; career's instruction page is closed first, as a player starts the drive), then a
// slow orbit above the bus looking down over the blocks around it (the busiest view, 120
// frames). A frame is what the window does: the engine's frame, the drawing, the picture put in
// the window and swapped, and glFinish. "cpu" is the process's CPU time per timed frame over all
// its threads (the game's and the driver's), "main cpu" the main thread's alone (the game, the
// renderer, and the driver's vertex work and binning; the rest is the driver's rasteriser
// threads).
//
//   parvolo_window_bench [--frames N] [--scene NAME] [--quality N] [--still N]
//
// --still N: drive the chase untimed, then draw its last frame N times over (no engine frame in
// between) and time those. The same picture every time: a renderer change's cost with far less
// noise than a moving path gives on a shared machine (run it on one core with LP_NUM_THREADS=0,
// where the CPU time is all the drawing).
//
// Run it under `taskset -c 0-3` with `LP_NUM_THREADS=4` for a four-core figure.
#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "app/player/GlContext.h"
#include "app/player/GlRenderer.h"
#include "app/player/GpuCache.h"
#include "bench/support/GameBench.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/Button.h"

namespace pv::bench {
namespace {

struct Result {
    double median = 0, p99 = 0;
    int drawsMedian = 0, drawsMax = 0;
    long trianglesMedian = 0, trianglesMax = 0;
    int meshesMax = 0;
};

// CPU time in ms: the process's over all threads (the driver's rasteriser threads included), or
// the calling thread's. Steadier than wall time on a machine other work shares.
double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The deepest full-screen camera: the one the player looks through.
DrawCamera* mainCamera(RenderFrame& f) {
    DrawCamera* main = nullptr;
    for (DrawCamera& c : f.cameras)
        if (c.vw >= 0.99f && c.vh >= 0.99f && (!main || c.depth >= main->depth)) main = &c;
    return main;
}

// Above the bus, turning once round it in `frames`, looking down at 35 degrees.
void orbit(DrawCamera& cam, Vector3 centre, int frame, int frames) {
    const float yaw = 360.0f * float(frame) / float(frames);
    cam.rotation = Quaternion::euler(35, yaw, 0);
    cam.position = centre + Vector3{0, 28, 0} - (cam.rotation * Vector3::forward()) * 30.0f;
}

int runChild(const std::string& scene, int quality, int chaseFrames, int orbitFrames, int stillFrames) {
    GlContext gl;
    GlContextOptions o;
    o.width = 1280, o.height = 720, o.hidden = true;
    std::string error;
    GlRenderer renderer;
    renderer.drawsIntoWindow = true;  // as the window's player draws
    if (!gl.open(o, &error) || !renderer.init(&error)) {
        std::fprintf(stderr, "no GL ES 3.0 offscreen context: %s\n", error.c_str());
        return 2;
    }
    auto engine = freshEngine();
    engine->setDrawn(true);  // a fresh engine is headless: this one draws every frame
    preparePlayer(engine->store(), scene, 1);
    engine->setScreenSize(1280, 720);
    engine->application().quality.setQualityLevel(quality);
    engine->scenes().loadScene(scene);
    const RenderQuality& q = renderQualityFor(quality);
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 60; ++i) {  // load, settle and upload, not timed
        engine->frame(dt);
        renderer.render(engine->renderFrame(), q, 1280, 720);
        renderer.present(1280, 720);
        gl.swap();
    }
    // Career opens on the level's instruction page, which holds the level: start the drive as a
    // player would, or the path would time a parked bus under a dimmed page.
    if (SceneObject* start = engine->findPath("Panels/Instructions/Card/Start"))
        if (auto* b = start->getComponent<Button>()) b->click();
    glFinish();
    std::vector<double> ms;
    std::vector<double> draws, triangles;
    Result r;
    Vector3 centre;
    if (stillFrames > 0) {
        for (int i = 0; i < chaseFrames; ++i) {
            drive(engine->input(), i);
            engine->frame(dt);
        }
        orbitFrames = 0, chaseFrames = stillFrames;
    }
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < chaseFrames + orbitFrames; ++i) {
        auto t0 = Clock::now();
        if (stillFrames == 0) {
            drive(engine->input(), i);
            engine->frame(dt);
        }
        RenderFrame& f = engine->renderFrame();
        f.windowWidth = 1280, f.windowHeight = 720;
        if (DrawCamera* cam = mainCamera(f)) {
            if (i == chaseFrames) centre = cam->position;
            if (i >= chaseFrames) orbit(*cam, centre, i - chaseFrames, orbitFrames);
        }
        renderer.render(f, q, 1280, 720);
        renderer.present(1280, 720);
        gl.swap();
        glFinish();
        ms.push_back(microsSince(t0) / 1000.0);
        const RendererStats& s = renderer.stats();
        draws.push_back(s.drawCalls);
        triangles.push_back(double(s.triangles));
        r.meshesMax = std::max(r.meshesMax, s.meshesDrawn);
    }
    const double cpuPerFrame = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / double(chaseFrames + orbitFrames);
    const double mainPerFrame = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0) / double(chaseFrames + orbitFrames);
    Percentiles t = percentiles(ms), d = percentiles(draws), tr = percentiles(triangles);
    std::printf("RESULT %.2f %.2f %d %d %ld %ld %d %.2f %.2f\n", t.median, t.p99, int(d.median), int(d.max),
                long(tr.median), long(tr.max), r.meshesMax, cpuPerFrame, mainPerFrame);
    engine->shutdown();
    return 0;
}

}  // namespace
}  // namespace pv::bench

int main(int argc, char** argv) {
    using namespace pv::bench;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int chase = 300, orbitFrames = 120, still = 0;
    std::vector<std::string> scenes = {pv::Scenes::Career, pv::Scenes::Parking, pv::Scenes::FreeRide};
    std::vector<int> levels = {0, 1, 2, 3, 4, 5};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--child" && i + 2 < argc) return runChild(argv[i + 1], std::atoi(argv[i + 2]), chase, orbitFrames, still);
        if (a == "--frames" && i + 1 < argc) chase = std::max(1, std::atoi(argv[++i]) - orbitFrames);
        else if (a == "--still" && i + 1 < argc) still = std::max(0, std::atoi(argv[++i]));
        else if (a == "--scene" && i + 1 < argc) scenes = {argv[++i]};
        else if (a == "--quality" && i + 1 < argc) levels = {std::atoi(argv[++i])};
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--scene NAME] [--quality N] [--still N]\n", argv[0]);
            return 2;
        }
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (still > 0)
        std::printf("window frame, 1280x720, the chase's frame %d drawn %d times, LP_NUM_THREADS=%s\n", chase, still,
                    threads ? threads : "(unset)");
    else
        std::printf("window frame, 1280x720, %d chase + %d orbit frames, LP_NUM_THREADS=%s\n", chase, orbitFrames,
                    threads ? threads : "(unset)");
    std::printf("%-15s %-9s %9s %9s %9s %9s %7s %7s %10s %10s %7s %9s\n", "scene", "quality", "median", "p99",
                "cpu", "main cpu", "draws", "max", "triangles", "max", "meshes", "peak MiB");
    int failed = 0;
    for (const std::string& scene : scenes)
        for (int level : levels) {
            TempFolder tmp;
            const std::string out = tmp.path() + "/out.txt";
            ChildRun run = runSelf(
                {"--frames", std::to_string(chase + orbitFrames), "--still", std::to_string(still), "--child", scene,
                 std::to_string(level)},
                out);
            std::ifstream in(out);
            std::string line, result;
            while (std::getline(in, line))
                if (line.rfind("RESULT ", 0) == 0) result = line.substr(7);
            if (!run.ok || result.empty()) {
                std::printf("%-15s %-9s failed (status %d)\n", scene.c_str(), pv::renderQualityFor(level).name,
                            run.status);
                ++failed;
                continue;
            }
            std::istringstream is(result);
            double median, p99, cpu, mainCpu;
            int draws, drawsMax, meshes;
            long tris, trisMax;
            is >> median >> p99 >> draws >> drawsMax >> tris >> trisMax >> meshes >> cpu >> mainCpu;
            std::printf("%-15s %-9s %7.1fms %7.1fms %7.1fms %7.1fms %7d %7d %10ld %10ld %7d %9.0f\n",
                        scene.c_str(), pv::renderQualityFor(level).name, median, p99, cpu, mainCpu, draws, drawsMax, tris, trisMax, meshes,
                        double(run.maxRssKb) / 1024.0);
            std::fflush(stdout);
        }
    return failed ? 1 : 0;
}
