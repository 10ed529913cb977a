#include "app/AutopilotRun.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Replay.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/autopilot/Autopilot.h"
#include "packages/ads/AdNetworks.h"
#include "packages/ads/AdSimulation.h"

namespace pv::app {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onStop(int) { g_stop = 1; }

Autopilot* setUpAutopilot(Engine& engine, const Options& o, std::ostream& out) {
    const bool demo = o.autopilotMode.empty();
    Autopilot* a = Autopilot::attach(engine, demo ? Autopilot::Career : Autopilot::modeFromName(o.autopilotMode),
                                     demo ? 1 : o.autopilotLevel);
    a->demo = demo;
    a->driver = o.autopilotDriver;
    a->seed = o.autopilotSeed;
    a->trace = std::getenv("PARVOLO_AUTOPILOT_TRACE") != nullptr;
    a->onResult = [&out](const Autopilot::Result& r) {
        out << r.line() << "\n";
        out.flush();
    };
    return a;
}

// What the level's manager shows at the end: each of its single object references that is
// active, with the text of labels ("CompletePanel LevelText=\"3\"").
std::string shownPanels(Engine& engine) {
    const char* managers[] = {"GameManager", "Gamemanager", "FreeRideManager"};
    for (const char* name : managers) {
        Component* m = engine.findComponent(name);
        if (!m) continue;
        std::string out = std::string(name) + " shows";
        for (const FieldInfo& f : m->typeInfo()->fields) {
            if (f.isStatic || !f.isReference) continue;
            nlohmann::json v = f.get(m);
            if (!v.is_string()) continue;
            SceneObject* o = engine.findPath(v.get<std::string>());
            if (!o || !o->activeInHierarchy()) continue;
            out += " " + f.name;
            if (auto* t = o->getComponent<Text>(); t && f.typeName == "ref component")
                out += "=\"" + t->text + "\"";
        }
        return out;
    }
    return "no level manager";
}

}  // namespace

void attachAutopilot(Engine& engine, const Options& o, std::ostream& out) {
    // The autopilot does not play while a full-screen ad holds the game, so in the window (where
    // test ads wait for their close button) they close by themselves, unless asked otherwise.
    if (!adSimulationOverrides().autoClose) adSimulationOverrides().autoClose = true;
    setUpAutopilot(engine, o, out);
}

int runAutopilot(Engine& engine, const Options& o, std::ostream& out) {
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    Autopilot* a = setUpAutopilot(engine, o, out);
    const bool demo = a->demo;
    const bool recording = !o.record.empty();
    Recording rec;
    if (recording) {
        rec = beginRecording(engine, engine.scenes().pendingScene());
        a->onInput = [&](const AutopilotInput& e) { rec.events.push_back({engine.time().frameCount + 1, e}); };
    }
    HashTicker ticker(out);
    // A limit on game frames so that nothing runs for ever: half an hour of game time for a
    // level, ten hours for the whole demo.
    const long limit = o.frames >= 0 ? o.frames : (demo ? 60L * 3600 * 10 : 60L * 1800);
    Ref<Autopilot> ref(a);
    while (engine.time().frameCount < limit && !g_stop) {
        AdNetworks::hostFrame(engine, 1.0 / 60.0);
        if (recording) ticker.afterFrame(engine);
        if (!ref || engine.application().quitRequested()) break;
        if (!demo && ref->outcome() != Autopilot::Outcome::Playing) break;
        if (demo && ref->demoDone()) break;
    }
    int code = 2;
    if (ref && !demo) {
        Autopilot::Result r = ref->result();
        if (r.outcome == Autopilot::Outcome::Playing) {
            r.outcome = Autopilot::Outcome::Lost;
            r.reason = g_stop ? "stopped" : "the run reached its frame limit";
            out << r.line() << "\n";
        }
        code = r.outcome == Autopilot::Outcome::Won ? 0 : (r.outcome == Autopilot::Outcome::Lost ? 1 : 2);
        PreferenceStore& s = engine.store();
        out << "autopilot: store Cash " << s.GetInt("Cash") << ", LevelCompleted " << s.GetInt("LevelCompleted")
            << ", LevelCompletedparking " << s.GetInt("LevelCompletedparking") << ", coins " << s.GetInt("coins")
            << "\n";
        out << "autopilot: " << shownPanels(engine) << "\n";
    } else if (ref) {
        int won = 0, played = 0;
        for (const auto& r : ref->results()) {
            ++played;
            won += r.outcome == Autopilot::Outcome::Won;
        }
        out << "autopilot: demo played " << played << " levels, won " << won << "\n";
        code = played == 0 ? 2 : (won == played ? 0 : 1);
    }
    if (recording) {
        if (ref) ref->onInput = nullptr;
        ticker.last(engine);
        rec.endFrame = engine.time().frameCount;
        // Inputs given on the last frame would only reach frames that were never run.
        while (!rec.events.empty() && rec.events.back().frame > rec.endFrame) rec.events.pop_back();
        std::string error;
        if (!writeRecording(rec, o.record, error)) {
            out << "autopilot: " << error << "\n";
            code = 2;
        }
    }
    engine.shutdown();
    return code;
}

}  // namespace pv::app
