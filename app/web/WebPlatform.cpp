#include "app/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/Finger.h"
#include "packages/share/ShareBridge.h"

// The page's side of each call lives in Module (app/web/pre.js); a page without it (a test
// harness of its own) gets the quiet defaults.
EM_JS(int, pv_js_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With noopener the browser returns null even when the tab opened; only a throw is a refusal.
    return 1;
});
EM_JS(int, pv_js_share, (const char* subject, const char* text), {
    if (!navigator.share) return 0;
    navigator.share({title : UTF8ToString(subject), text : UTF8ToString(text)}).catch(function() {});
    return 1;
});
EM_JS(int, pv_js_take_back, (), { return Module.pvTakeBack ? Module.pvTakeBack() : 0; });
EM_JS(int, pv_js_autopilot_in_level, (), { return Module.pvAutopilotInLevel ? 1 : 0; });
EM_JS(void, pv_js_resume_audio, (), {
    if (Module.pvResumeAudio) Module.pvResumeAudio();
});
EM_JS(void, pv_js_first_frame, (double ms), {
    if (Module.pvFirstFrame) Module.pvFirstFrame(ms);
});
EM_JS(void, pv_js_frame, (double frames, double cpuMs, const char* scene), {
    if (Module.pvFrame) Module.pvFrame(frames, cpuMs, UTF8ToString(scene));
});
EM_JS(void, pv_js_failed, (const char* why), {
    if (Module.pvFailed) Module.pvFailed(UTF8ToString(why));
});
EM_JS(void, pv_js_stopped, (), {
    if (Module.pvStopped) Module.pvStopped();
});

namespace pv {

namespace {

class NewTabOpener : public UrlOpener {
public:
    bool open(const std::string& url) override { return webOpenInNewTab(url); }
};

Engine* g_engine = nullptr;

}  // namespace

bool webOpenInNewTab(const std::string& url) {
    // Application::openURL let only http and https through; checked again, as this is the door.
    if (!Application::isSafeUrl(url)) return false;
    return pv_js_open_tab(url.c_str()) != 0;
}

void installWebPlatform(Engine& engine) {
    static NewTabOpener opener;
    g_engine = &engine;
    engine.application().setUrlOpener(&opener);
    ShareBridge::setHandler([](const ShareRequest& r) { return pv_js_share(r.subject.c_str(), r.text.c_str()) != 0; });
}

bool webTakeBackPress() { return pv_js_take_back() != 0; }
bool webAutopilotInLevel() { return pv_js_autopilot_in_level() != 0; }

void webAttachAutopilotHere(Engine& engine) {
    PreferenceStore& store = engine.store();
    int mode = std::max(1, int(store.GetInt("Mode")));
    int level = mode == Autopilot::Parking ? store.GetInt("Parking") : store.GetInt("Level");
    Autopilot* a = Autopilot::attach(engine, mode, std::max(1, level));
    a->setEnabled(true);
    a->onResult = [&engine](const Autopilot::Result& r) { engine.log().info(r.line()); };
    engine.log().info(std::string("autopilot: takes the ") + Autopilot::modeName(mode) + " level " +
                      std::to_string(std::max(1, level)));
}

void webResumeAudio() { pv_js_resume_audio(); }
void webFirstFrame(double ms) { pv_js_first_frame(ms); }
void webReportFrame(long frames, double cpuMs) {
    const std::string scene = g_engine ? g_engine->scenes().activeSceneName() : std::string();
    pv_js_frame(double(frames), cpuMs, scene.c_str());
}
void webFailed(const std::string& why) { pv_js_failed(why.c_str()); }
void webStopped() { pv_js_stopped(); }

}  // namespace pv

// ---- for tests and tools driving the page -----------------------------------------------------

extern "C" {

// Where a touch would press a widget: "op:NAME" or "op:NAME:ARG" for the button whose click calls
// that operation, or an object's path. Writes the centre in canvas pixels to x and y and returns
// 1 when the widget is shown and a touch there reaches it. Reads only; presses nothing.
EMSCRIPTEN_KEEPALIVE int pv_web_locate(const char* what, double* x, double* y) {
    using namespace pv;
    if (!g_engine || !what) return 0;
    UiSystem* ui = UiSystem::of(*g_engine);
    if (!ui) return 0;
    std::string w = what;
    SceneObject* target = nullptr;
    if (w.rfind("op:", 0) == 0) {
        std::string op = w.substr(3);
        int arg = kAnyArg;
        if (auto colon = op.find(':'); colon != std::string::npos) {
            arg = std::atoi(op.c_str() + colon + 1);
            op.resize(colon);
        }
        Finger finger(*g_engine, [](const AutopilotInput&) {});
        if (Button* b = finger.buttonCalling(op, arg)) target = &b->gameObject();
    } else {
        target = g_engine->findPath(w);
    }
    if (!target || !target->activeInHierarchy()) return 0;
    auto p = ui->screenPointOf(*target);
    if (!p || !ui->pressReaches(*target)) return 0;
    *x = p->x;
    *y = p->y;
    return 1;
}

}  // extern "C"
