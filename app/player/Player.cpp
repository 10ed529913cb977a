/*
 * Runs the game from opening a window to shutting the engine down, either live or as a hidden run
 * that ends by saving a picture. Each pass of the loop drains SDL's events into the input mapper,
 * steps the engine, pumps audio, renders the engine's frame, swaps, and then waits out the rest of
 * the frame period in live runs. Live runs step by measured time and screenshot runs by a fixed
 * step. The second runPlayer only copies command-line options into PlayerOptions and calls the
 * first.
 */
#include "app/player/Player.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "app/player/AudioOutput.h"
#include "app/player/FrameStats.h"
#include "app/player/GlContext.h"
#include "app/player/GlRenderer.h"
#include "app/player/InputMapper.h"
#include "app/player/PngWriter.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "packages/ads/AdSimulation.h"

#if __has_include("app/Options.h")
#include "app/Options.h"
// Set only when the header exists, as are the two macros below, so the player still builds without
// these parts and the code using them is left out.
#define PV_HAVE_APP_OPTIONS 1
#endif
#if __has_include("engine/platform/PreferenceStore.h")
#include "engine/platform/PreferenceStore.h"
#define PV_HAVE_STORE 1
#endif
#if __has_include("engine/audio/AudioSystem.h")
#include "engine/audio/AudioSystem.h"
#define PV_HAVE_AUDIO_SYSTEM 1
#endif

namespace pv {

namespace {

using WallClock = std::chrono::steady_clock;
// Made before main() runs: the scenes' first frames in --stats count from the program's start.
const WallClock::time_point g_programStart = WallClock::now();

double msSince(WallClock::time_point t) { return std::chrono::duration<double, std::milli>(WallClock::now() - t).count(); }

void flushStore(Engine& engine) {
#ifdef PV_HAVE_STORE
    engine.store().flush();  // now, not within the second: the process may be about to end
#else
    (void)engine;
#endif
}

void mixInto(Engine& engine, float* stereo, int frames, int rate) {
#ifdef PV_HAVE_AUDIO_SYSTEM
    if (auto* a = engine.system<AudioSystem>()) {
        a->mix(stereo, frames, rate);
        return;
    }
#endif
    (void)engine, (void)stereo, (void)frames, (void)rate;  // buffer stays silent
}

// Game controllers plugged in now or later; the first one drives.
struct Controllers {
    // Handles owned here: closed on unplugging or, for those still open, in the destructor.
    std::vector<SDL_GameController*> open;
    bool init = false;
    Controllers() {
        // The result is kept so that the destructor quits the subsystem only if this call started
        // it.
        init = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (init)
            for (int i = 0; i < SDL_NumJoysticks(); ++i) add(i);
    }
    ~Controllers() {
        for (auto* c : open) SDL_GameControllerClose(c);
        if (init) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Takes a device index, which is what SDL's "added" event carries; the "removed" event carries
    // an instance id instead, hence the different parameter of remove().
    void add(int index) {
        if (SDL_IsGameController(index))
            if (auto* c = SDL_GameControllerOpen(index)) open.push_back(c);
    }
    void remove(SDL_JoystickID id) {
        for (size_t i = 0; i < open.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open[i])) == id) {
                SDL_GameControllerClose(open[i]);
                open.erase(open.begin() + long(i));
                return;
            }
    }
};

std::string screenshotName() {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "parvolo-%Y%m%d-%H%M%S.png", std::localtime(&t));
    return buf;
}

// A failed read fills `error` here; a failed write is left to writePng, which gets the same
// pointer.
bool saveScreenshot(GlRenderer& renderer, const std::string& path, std::string* error) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!renderer.readPixels(px, w, h)) {
        if (error) *error = "nothing was drawn to save as " + path;
        return false;
    }
    return writePng(path, px, w, h, error);
}

}  // namespace

int runPlayer(Engine& engine, const PlayerOptions& o) {
    const bool screenshotRun = !o.screenshotPath.empty();
    // An explicit count wins, even in a screenshot run; without one, a screenshot run stops after
    // 60 frames and a live run has no limit (-1). A count of 0 still draws one frame, because the
    // limit is tested after drawing.
    const long frameLimit = o.frames >= 0 ? o.frames : (screenshotRun ? 60 : -1);
    // In the window the player closes interstitials; screenshot runs let them end by themselves.
    if (!screenshotRun && !adSimulationOverrides().autoClose) adSimulationOverrides().autoClose = false;

    FrameStats stats;
    stats.startStage("engine", msSince(g_programStart));
    // Declared before the renderer, audio and controllers, so it is destroyed after them and the
    // GL context outlives the renderer that uses it.
    GlContext ctx;
    GlContextOptions co;
    co.width = o.width, co.height = o.height, co.fullscreen = o.fullscreen;
    co.hidden = screenshotRun;
    std::string error, warning;
    if (!ctx.open(co, &error)) {
        std::fprintf(stderr, "parvolo: %s\n", error.c_str());
        return kPlayerNoDisplay;
    }
    stats.startStage("window", msSince(g_programStart));
    GlRenderer renderer;
    if (!renderer.init(&error, &warning)) {
        std::fprintf(stderr, "parvolo: OpenGL ES 3.0 renderer cannot start: %s\n", error.c_str());
        return kPlayerNoDisplay;
    }
    stats.startStage("renderer", msSince(g_programStart));
    // A screenshot run reads its picture after the last swap, so it keeps the renderer's target.
    renderer.drawsIntoWindow = !screenshotRun;
    if (!warning.empty()) engine.log().warning(warning);
    // A negative quality keeps the level the engine already has.
    if (o.quality >= 0) engine.application().quality.setQualityLevel(o.quality);

    AudioOutput audio;
    // A missing sound device is only a warning, unlike a missing window or renderer, which ends
    // the run.
    if (!o.mute && !audio.open(&error)) engine.log().warning(error + "; the game plays silent");
    Controllers controllers;
    InputMapper mapper(engine.input());
    // Screenshot runs go as fast as they can with fixed 1/60 s frames, so the picture is repeatable.
    bool vsync = !screenshotRun && ctx.enableVsync();
    SDL_DisplayMode mode{};
    // 0 stands for an unknown rate, and the pacing below then does not rely on vsync.
    int refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;

    bool showStats = o.stats, running = true, shotRequested = false;
    long framesDone = 0;
    int exitCode = kPlayerOk;
    auto last = WallClock::now();
    while (running) {
        // Taken before the events, so that input, game step, rendering and swap all count towards
        // the frame's period.
        const auto start = WallClock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The rest of the queue is still handled after a quit; the loop then breaks before
            // another frame is drawn.
            if (e.type == SDL_QUIT) running = false;
            else if (e.type == SDL_WINDOWEVENT) {
                auto we = e.window.event;
                if (we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_MINIMIZED) {
                    // Key releases that happen while another window has the focus may not arrive
                    // here, so held input is dropped now.
                    mapper.releaseAll();
                    flushStore(engine);
                }
            } else if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_TERMINATING) {
                mapper.releaseAll();  // a phone build gets these instead of focus events
                flushStore(engine);
            } else if (e.type == SDL_CONTROLLERDEVICEADDED) {
                controllers.add(e.cdevice.which);
            } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
                controllers.remove(e.cdevice.which);
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                // Repeats are filtered out above; otherwise holding F11 would keep switching
                // between window and full screen.
                if (e.key.keysym.sym == SDLK_F11) ctx.setFullscreen(!ctx.fullscreen());
                if (e.key.keysym.sym == SDLK_F12) shotRequested = true;
                if (e.key.keysym.sym == SDLK_F3) showStats = !showStats;
            }
            // Events already dealt with above are passed on too, so the mapper also sees F3, F11
            // and F12.
            mapper.handle(e);
        }
        if (!running) break;

        int ww, wh, dw, dh;
        // Sizes are read anew each frame, so a resize or a switch to full screen reaches the
        // mapper and the engine without an event of its own.
        ctx.windowSize(ww, wh);
        ctx.drawableSize(dw, dh);
        mapper.setWindowSize(ww, wh, dw, dh);
        engine.setScreenSize(dw, dh);

        // With the fixed step the default 60 frames are one second of game time, however long they
        // take to draw.
        double dt = screenshotRun ? 1.0 / 60.0 : std::chrono::duration<double>(start - last).count();
        last = start;
        // `last` was set just before the loop, so the first measured step would be close to zero.
        if (framesDone == 0 && !screenshotRun) dt = 1.0 / 60.0;
        // After a 2 s stall the game moves on by 0.1 s only.
        engine.frame(std::min(dt, 0.1));  // a stall does not fast-forward the game
        // While a full-screen ad holds the game its sound is held too.
        audio.pump([&](float* s, int n, int rate) {
            if (!engine.held()) mixInto(engine, s, n, rate);
        });

        RenderFrame& frame = engine.renderFrame();
        frame.windowWidth = engine.screenWidth();
        frame.windowHeight = engine.screenHeight();
        // Looked up every frame, so a quality level changed by the game applies to the frame about
        // to be drawn.
        const auto& q = renderQualityFor(engine.application().quality.level());
        if (framesDone == 0) stats.startStage("first engine frame", msSince(g_programStart));
        renderer.render(frame, q, dw, dh, showStats ? &stats.overlay(dw) : nullptr);
        // Stops before the swap, so waiting for vsync and the pacing below are not counted as CPU
        // time.
        const double cpuMs = msSince(start);
        if (shotRequested) {  // before the swap: the picture may be in the window's back buffer
            shotRequested = false;
            std::string name = screenshotName();
            if (saveScreenshot(renderer, name, &error)) engine.log().info("screenshot saved to " + name);
            else engine.log().warning(error);
        }
        renderer.present(dw, dh);
        ctx.swap();
        if (framesDone == 0) stats.startStage("first frame shown", msSince(g_programStart));
        ++framesDone;
        // This and the two checks below only clear the flag: the current frame still gets its
        // pacing and its statistics.
        if (engine.application().quitRequested()) running = false;
        if (frameLimit >= 0 && framesDone >= frameLimit) running = false;
        if (o.afterFrame && !o.afterFrame()) running = false;

        // Pace to the target frame rate unless vsync already does (refresh close to the target).
        int target = engine.application().targetFrameRate;
        // A 59 Hz display with a target of 60 is left to vsync; a 144 Hz one is paced here. A
        // target of 0 or less means no pacing.
        if (!screenshotRun && target > 0 && !(vsync && refresh > 0 && std::abs(refresh - target) <= 2)) {
            const double periodMs = 1000.0 / target;
            double left = periodMs - msSince(start);
            // Sleeping may overrun, so it stops early and the loop below yields for the remainder.
            // At 60 fps with 6 ms used, 10.67 ms are left: it sleeps 9 ms and yields for about
            // 1.67.
            if (left > 1.5) SDL_Delay(Uint32(left - 1.0));
            while (msSince(start) < periodMs) std::this_thread::yield();
        }
        stats.add(cpuMs, msSince(start), renderer.stats().drawCalls);
        stats.sceneShown(engine.scenes().activeSceneName(), msSince(g_programStart));
    }

    // Called while the engine, renderer and window still exist, and before the final picture is
    // saved.
    if (o.atEnd) o.atEnd();
    if (screenshotRun) {
        if (saveScreenshot(renderer, o.screenshotPath, &error)) {
            std::printf("screenshot: %s (%ld frames)\n", o.screenshotPath.c_str(), framesDone);
        } else {
            std::fprintf(stderr, "parvolo: %s\n", error.c_str());
            // Only the exit code changes; the report, flush and shutdown below still run.
            exitCode = kPlayerScreenshotFailed;
        }
    }
    if (o.stats) std::printf("%s", stats.report().c_str());
    // Flushed before shutdown, while the store can still be reached through a running engine.
    flushStore(engine);
    engine.shutdown();
    return exitCode;
}

// Options not copied here keep PlayerOptions' defaults. Without the options header it prints a
// message and returns kPlayerNoDisplay, calling neither callback.
int runPlayer(Engine& engine, const app::Options& options, std::function<bool()> afterFrame,
              std::function<void()> atEnd) {
#ifdef PV_HAVE_APP_OPTIONS
    PlayerOptions p;
    p.width = options.width, p.height = options.height, p.fullscreen = options.fullscreen;
    p.frames = options.frames;
    p.screenshotPath = options.screenshot;
    p.stats = options.stats;
    p.mute = options.mute;
    p.quality = options.quality;
    p.afterFrame = std::move(afterFrame);
    p.atEnd = std::move(atEnd);
    return runPlayer(engine, p);
#else
    (void)engine, (void)options, (void)afterFrame, (void)atEnd;
    std::fprintf(stderr, "parvolo: this build has no command-line options for the player\n");
    return kPlayerNoDisplay;
#endif
}

}  // namespace pv
