// The web player: the desktop player's window, renderer, input mapping and audio output on
// SDL2's emscripten back end (a WebGL 2 canvas, the browser's touch, mouse and key events, Web
// Audio), stepped by the browser's animation frames instead of a loop of its own. It replaces
// app/player/Player.cpp in the web build; app/main.cpp sets up the engine exactly as on the desktop.
//
// The page (app/web/shell.html, pre.js) mounts the save folder on IndexedDB before main() runs,
// writes it back after every save of the store, asks for the flush below when the tab is hidden,
// and sends the browser's back gesture here as the back key.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/player/AudioOutput.h"
#include "app/player/FrameStats.h"
#include "app/player/GlContext.h"
#include "app/player/GlRenderer.h"
#include "app/player/InputMapper.h"
#include "app/player/Player.h"
#include "app/web/WebPlatform.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/platform/PreferenceStore.h"

namespace pv {

namespace {

using WallClock = std::chrono::steady_clock;

double msSince(WallClock::time_point t) { return std::chrono::duration<double, std::milli>(WallClock::now() - t).count(); }

struct WebSession {
    Engine& engine;
    GlContext ctx;
    GlRenderer renderer;
    AudioOutput audio;
    InputMapper mapper;
    FrameStats stats;
    bool showStats = false, mute = false, audioTried = false;
    bool autopilotInLevel = false;  // attach the autopilot once a level is open
    long framesDone = 0;
    WallClock::time_point last = WallClock::now();
    WallClock::time_point started = WallClock::now();

    explicit WebSession(Engine& e) : engine(e), mapper(e.input()) {}
};

WebSession* g_session = nullptr;

// Browsers start audio only after a touch, click or key: the device opens on the first one.
void openAudioOnGesture(WebSession& s, const SDL_Event& e) {
    if (s.audioTried || s.mute) return;
    if (e.type != SDL_FINGERDOWN && e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_KEYDOWN) return;
    s.audioTried = true;
    std::string error;
    if (!s.audio.open(&error)) s.engine.log().warning(error + "; the game plays silent");
    else webResumeAudio();
}

bool levelIsOpen(Engine& engine) {
    for (const char* manager : {"GameManager", "Gamemanager", "FreeRideManager"})
        if (engine.findComponent(manager)) return true;
    return false;
}

void frame(void* arg) {
    WebSession& s = *static_cast<WebSession*>(arg);
    Engine& engine = s.engine;
    const auto start = WallClock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT) {
            auto we = e.window.event;
            if (we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_HIDDEN) s.mapper.releaseAll();
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
            s.showStats = !s.showStats;
        }
        openAudioOnGesture(s, e);
        s.mapper.handle(e);
    }
    if (webTakeBackPress()) {
        engine.input().keyDown("back");
        engine.input().keyUp("back");
    }
    if (s.autopilotInLevel && levelIsOpen(engine)) {
        s.autopilotInLevel = false;
        webAttachAutopilotHere(engine);
    }

    int ww, wh, dw, dh;
    s.ctx.windowSize(ww, wh);
    s.ctx.drawableSize(dw, dh);
    s.mapper.setWindowSize(ww, wh, dw, dh);
    engine.setScreenSize(dw, dh);

    double dt = s.framesDone == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(start - s.last).count();
    s.last = start;
    engine.frame(std::min(dt, 0.1));  // a stall (a hidden tab) does not fast-forward
    // While a full-screen ad holds the game its sound is held too.
    s.audio.pump([&](float* out, int n, int rate) {
        if (engine.held()) return;
        if (auto* a = engine.system<AudioSystem>()) a->mix(out, n, rate);
    });

    RenderFrame& rf = engine.renderFrame();
    rf.windowWidth = engine.screenWidth();
    rf.windowHeight = engine.screenHeight();
    const auto& q = renderQualityFor(engine.application().quality.level());
    s.renderer.render(rf, q, dw, dh, s.showStats ? &s.stats.overlay(dw) : nullptr);
    const double cpuMs = msSince(start);
    s.renderer.present(dw, dh);
    ++s.framesDone;
    if (s.framesDone == 1) webFirstFrame(msSince(s.started));
    s.stats.add(cpuMs, msSince(start), s.renderer.stats().drawCalls);
    webReportFrame(s.framesDone, cpuMs);

    if (engine.application().quitRequested()) {
        // A page cannot close itself; the game's quit leaves the saved game written and stops.
        engine.store().flush();
        emscripten_cancel_main_loop();
        engine.shutdown();
        webStopped();
    }
}

}  // namespace

int runPlayer(Engine& engine, const PlayerOptions& o) {
    // app/main.cpp asks SDL for the desktop's video drivers; the browser has one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    installWebPlatform(engine);
    // app/main.cpp keeps painted textures in a cache folder; here only /parvolo outlives the
    // page, so such files would hold every texture a second time in memory and be gone at the
    // next visit. Painting on first use is all the page does.
    Assets::setTextureStore(nullptr);

    // Lives for the page's lifetime: the browser calls frame() until the tab goes away.
    auto* s = new WebSession(engine);
    g_session = s;
    s->mute = o.mute;
    s->showStats = o.stats;
    s->autopilotInLevel = webAutopilotInLevel();
    GlContextOptions co;
    co.width = o.width, co.height = o.height;
    co.resizable = true;
    std::string error, warning;
    if (!s->ctx.open(co, &error)) {
        std::fprintf(stderr, "parvolo: %s\n", error.c_str());
        webFailed("WebGL 2 is not available: " + error);
        return kPlayerNoDisplay;
    }
    if (!s->renderer.init(&error, &warning)) {
        std::fprintf(stderr, "parvolo: OpenGL ES 3.0 renderer cannot start: %s\n", error.c_str());
        webFailed("the renderer cannot start: " + error);
        return kPlayerNoDisplay;
    }
    s->renderer.drawsIntoWindow = true;  // straight into the page's canvas: no copy a frame
    if (!warning.empty()) engine.log().warning(warning);
    if (o.quality >= 0) engine.application().quality.setQualityLevel(o.quality);
    // The browser paces the frames to the display (requestAnimationFrame).
    emscripten_set_main_loop_arg(frame, s, 0, 1);
    return kPlayerOk;  // not reached: the page keeps running frame()
}

// The page's autopilot is started by a page parameter once a level is open (above), so the command
// line's per-frame and end callbacks have nothing to do here: the page's main loop never returns.
int runPlayer(Engine& engine, const app::Options& options, std::function<bool()> afterFrame,
              std::function<void()> atEnd) {
    (void)afterFrame, (void)atEnd;
    PlayerOptions p;
    p.width = options.width, p.height = options.height;
    p.stats = options.stats;
    p.mute = options.mute;
    p.quality = options.quality;
    return runPlayer(engine, p);
}

}  // namespace pv

// ---- called by the page ----------------------------------------------------------------------

extern "C" {

// The tab is being hidden or closed: the store writes now (the page copies the folder to
// IndexedDB right after), and nothing stays held down.
EMSCRIPTEN_KEEPALIVE void pv_web_flush() {
    if (!pv::g_session) return;
    pv::g_session->mapper.releaseAll();
    pv::g_session->engine.store().flush();
}

}  // extern "C"
