// Parvolo entry point: reads the command line, sets up the engine (log, saved game, clock,
// network, content, scenes) and hands it to the mode asked for: the headless runner or the window.
//
// Further modes plug in at the marked places in run(): a flag in Options, a function in its own
// app/*.cpp file, and one line here.
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutopilotRun.h"
#include "app/Check.h"
#include "app/DemoScene.h"
#include "app/ScriptRunner.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/player/FrameStats.h"
#include "content/procedural/Version.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/TextureFileCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "game/ads/nativesharing.h"
#include "packages/share/ShareBridge.h"
#ifdef PARVOLO_HAVE_PLAYER
#include <SDL2/SDL_hints.h>

#include "app/player/Player.h"
#endif

namespace pv::app {

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;  // the run itself went wrong (a scene that would not load, ...)
constexpr int exitUsage = 2;   // bad command line, unknown scene, no display

volatile std::sig_atomic_t g_stop = 0;
void onStopSignal(int) { g_stop = 1; }

void printLine(std::FILE* out, Log::Level level, const std::string& text) {
    if (level == Log::Level::Warning || level == Log::Level::Error)
        std::fprintf(out, "%s: %s\n", Log::levelName(level), text.c_str());
    else
        std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

// Everything both modes need. Returns an exit code other than exitOk when the run cannot start;
// `message` then says why.
int setUp(Engine& engine, const Options& o, std::string& message) {
    engine.log().setSink([headless = o.headless](Log::Level level, const std::string& text) {
        printLine(headless ? stdout : stderr, level, text);
    });

    std::string dataDir = PreferenceStore::defaultDirectory(o.dataDir);
    if (!o.replay.empty()) {
        // A replay starts from the store in its recording and must not write the saved game.
    } else if (!o.script.empty() && o.dataDir.empty() && !std::getenv("PARVOLO_DATA_DIR")) {
        // A script sets and checks keys freely: without a folder of its own it must never touch
        // the player's saved game, so it gets a store in memory.
        engine.log().info("script without --data-dir: the saved game is left alone, keys live in memory");
    } else if (dataDir.empty())
        engine.log().warning("no data directory (HOME is not set); progress from this run will not be saved");
    else
        engine.store().open(dataDir);

    if (!o.date.empty()) {
        LocalDateTime t;
        LocalDate::parseIso(o.date, t.date);
        t.hour = 12;
        engine.setClock(std::make_unique<FixedClock>(t));
    }
    if (o.offline) engine.application().internetReachability = NetworkReachability::NotReachable;

    const std::string content = o.contentDir.empty() ? defaultContentFolder() : o.contentDir;
    if (!o.contentDir.empty() && !std::filesystem::is_directory(content)) {
        message = "no content folder at " + content;
        return exitUsage;
    }
    if (std::filesystem::exists(content + "/scenes/build.json")) {
        try {
            installContent(engine, content);
        } catch (const SceneFileError& e) {
            message = "the content in " + content + " is broken:";
            for (const auto& p : e.problems()) message += "\n  " + p.text();
            return exitFailed;
        }
    }
    // The scene built in code comes after the ones from files.
    registerDemoScene();
    auto list = engine.scenes().buildList();
    if (engine.scenes().indexOf(demoSceneName) < 0) list.push_back(demoSceneName);
    engine.scenes().setBuildList(list);

    const std::string scene = o.scene.empty() ? list.front() : o.scene;
    if (engine.scenes().indexOf(scene) < 0) {
        message = "unknown scene \"" + scene + "\"; the scenes are " + joinNames(list);
        return exitUsage;
    }
    engine.scenes().loadScene(scene);
    return exitOk;
}

// Fixed 1/60 s frames until --frames are done, the game quits or a signal asks to stop. The
// engine flushes the saved game when it shuts down.
int runHeadless(Engine& engine, const Options& o) {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const std::string wanted = engine.scenes().pendingScene();
    long frames = 0;
    FrameStats stats;
    for (; (o.frames < 0 || frames < o.frames) && !g_stop; ++frames) {
        stats.timeFrame([&] { engine.frame(1.0 / 60.0); });
        if (frames == 0 && engine.scenes().activeSceneName() != wanted) {
            std::fprintf(stderr, "parvolo: scene \"%s\" could not be loaded (see the log above)\n", wanted.c_str());
            engine.shutdown();
            return exitFailed;
        }
        if (engine.application().quitRequested()) {
            ++frames;
            break;
        }
    }
    engine.shutdown();
    std::printf("parvolo: ran %ld frames of \"%s\"\n", frames, wanted.c_str());
    if (o.stats) std::printf("%s", stats.report().c_str());
    return exitOk;
}

int runWindow(Engine& engine, const Options& o, WindowAutopilot* autopilot) {
    const char* hint = "run it without a window with --headless, e.g. parvolo --headless --scene Demo --frames 60";
#ifdef PARVOLO_HAVE_PLAYER
    // Without a display SDL falls back to its offscreen driver: an invisible game that never
    // ends. Only real displays count unless SDL_VIDEODRIVER asks for another (the variable wins
    // over this hint).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm");
    // A desktop session: web links open in the browser, the share button in the e-mail composer.
    engine.application().setUrlOpener(&systemUrlOpener());
    ShareBridge::setHandler(shareByEmail);
    // The window paints every world texture: keep them between runs so a start costs a file read.
    Assets::setTextureStore(
        std::make_shared<TextureFileCache>(TextureFileCache::defaultFolder(), procedural::generatorsVersion()));
    std::function<bool()> afterFrame;
    std::function<void()> atEnd;
    if (autopilot) {
        afterFrame = [autopilot] { return autopilot->afterFrame(); };
        // A window closed (or --frames done) before the result ends as a stopped headless run,
        // told while the level is still there.
        atEnd = [autopilot] { autopilot->finish(); };
    }
    int rc = runPlayer(engine, o, afterFrame, atEnd);
    if (rc == kPlayerNoDisplay) std::fprintf(stderr, "parvolo: no window could be opened; %s\n", hint);
    // The autopilot's run ends with its own status, the same as headless.
    if (rc == kPlayerOk && autopilot) return autopilot->finish();
    return rc;
#else
    (void)engine, (void)o, (void)autopilot;
    std::fprintf(stderr, "parvolo: this build has no window (SDL2 was not available when it was built); %s\n", hint);
    return exitUsage;
#endif
}

// Modes that take over the whole run go here, before the headless runner and the window.
int runMode(Engine& engine, const Options& o) {
    if (!o.replay.empty()) return runReplay(engine, o.replay, o.contentDir, std::cout);
    if (o.autopilot && o.headless) return runAutopilot(engine, o, std::cout);
    if (o.headless) return runHeadless(engine, o);
    std::optional<WindowAutopilot> autopilot;
    if (o.autopilot) autopilot.emplace(engine, o, std::cout);
    return runWindow(engine, o, autopilot ? &*autopilot : nullptr);
}

int run(const Options& o) {
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return exitOk;
    }
    if (o.version) {
        std::printf("parvolo %s\n", PARVOLO_VERSION);
        return exitOk;
    }
    if (std::string why; !checkCombination(o, why)) {
        std::fprintf(stderr, "parvolo: %s\n", why.c_str());
        return exitUsage;
    }
    if (o.check) return runCheck(o.contentDir, std::cout);
    if ((!o.autopilotMode.empty() || !o.record.empty() || o.autopilotDriver != "perfect") && !o.autopilot) {
        std::fprintf(stderr, "parvolo: --mode, --level, --driver and --record go with --autopilot\n");
        return exitUsage;
    }
    if (!o.record.empty() && !o.headless) {
        std::fprintf(stderr, "parvolo: --record works with --headless\n");
        return exitUsage;
    }
    Engine engine;
    std::string message;
    if (int rc = setUp(engine, o, message); rc != exitOk) {
        std::fprintf(stderr, "parvolo: %s\n", message.c_str());
        return rc;
    }
    // Without a window nothing draws: the frames skip collecting what a renderer would need.
    if (o.headless) engine.setDrawn(false);
    // A script reports a last save that failed itself (and fails for it).
    if (!o.script.empty()) return runScriptFile(engine, o.script, std::cout);
    int rc = runMode(engine, o);
    engine.shutdown();
    // Progress the player made and that is not on disk: the run did not do what it said.
    if (std::string unsaved = engine.store().unsavedReport(); !unsaved.empty()) {
        std::fprintf(stderr, "error: %s\n", unsaved.c_str());
        if (rc == exitOk) rc = exitFailed;
    }
    return rc;
}

}  // namespace
}  // namespace pv::app

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = pv::app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "parvolo: %s\n", error.c_str());
        return pv::app::exitUsage;
    }
    try {
        return pv::app::run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parvolo: stopped by an unexpected error: %s\n", e.what());
        return pv::app::exitFailed;
    }
}
