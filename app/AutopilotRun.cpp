#include "app/AutopilotRun.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Replay.h"
#include "app/player/FrameStats.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/autopilot/Autopilot.h"

namespace pv::app {

namespace {

volatile std::sig_atomic_t g_autopilotStop = 0;
void onAutopilotStop(int) { g_autopilotStop = 1; }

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

// The closing lines of a run and its exit status: 0 won (a demo: every level won), 1 lost,
// 2 could not run. A chosen level still playing ends as lost for `unfinished`.
int endOfRun(Engine& engine, Autopilot* a, bool demo, const char* unfinished, std::ostream& out) {
    int code = 2;
    if (a && !demo) {
        Autopilot::Result r = a->result();
        if (r.outcome == Autopilot::Outcome::Playing) {
            r.outcome = Autopilot::Outcome::Lost;
            r.reason = unfinished;
            out << r.line() << "\n";
        }
        code = r.outcome == Autopilot::Outcome::Won ? 0 : (r.outcome == Autopilot::Outcome::Lost ? 1 : 2);
        PreferenceStore& s = engine.store();
        out << "autopilot: store Cash " << s.GetInt("Cash") << ", LevelCompleted " << s.GetInt("LevelCompleted")
            << ", LevelCompletedparking " << s.GetInt("LevelCompletedparking") << ", coins " << s.GetInt("coins")
            << "\n";
        out << "autopilot: " << shownPanels(engine) << "\n";
    } else if (a) {
        int won = 0, played = 0;
        for (const auto& r : a->results()) {
            ++played;
            won += r.outcome == Autopilot::Outcome::Won;
        }
        out << "autopilot: demo played " << played << " levels, won " << won << "\n";
        code = played == 0 ? 2 : (won == played ? 0 : 1);
    }
    out.flush();
    return code;
}

}  // namespace

WindowAutopilot::WindowAutopilot(Engine& engine, const Options& o, std::ostream& out)
    : engine_(engine), out_(out), autopilot_(setUpAutopilot(engine, o, out)), demo_(o.autopilotMode.empty()) {}

bool WindowAutopilot::afterFrame() {
    if (code_ >= 0) return false;
    if (!autopilot_) {
        code_ = 2;
        return false;
    }
    const bool over = demo_ ? autopilot_->demoDone() : autopilot_->outcome() != Autopilot::Outcome::Playing;
    if (!over) return true;
    // The level's end panel stays up a moment for whoever watches, then the run ends.
    if (overAt_ < 0) overAt_ = engine_.time().realtimeSinceStartup;
    if (engine_.time().realtimeSinceStartup - overAt_ < 2.0) return true;
    code_ = endOfRun(engine_, autopilot_.get(), demo_, "", out_);
    return false;
}

int WindowAutopilot::finish() {
    // The window was closed before the result: as a stopped headless run.
    if (code_ < 0) code_ = endOfRun(engine_, autopilot_.get(), demo_, "stopped", out_);
    return code_;
}

int runAutopilot(Engine& engine, const Options& o, std::ostream& out) {
    std::signal(SIGINT, onAutopilotStop);
    std::signal(SIGTERM, onAutopilotStop);
    Autopilot* a = setUpAutopilot(engine, o, out);
    const bool demo = a->demo;
    const bool recording = !o.record.empty();
    Recording rec;
    if (recording) {
        rec = beginRecording(engine, engine.scenes().pendingScene(), o.contentDir);
        a->onInput = [&](const AutopilotInput& e) { rec.events.push_back({engine.time().frameCount + 1, e}); };
    }
    HashTicker ticker(out);
    // A limit on game frames so that nothing runs for ever: half an hour of game time for a
    // level, ten hours for the whole demo.
    const long limit = o.frames >= 0 ? o.frames : (demo ? 60L * 3600 * 10 : 60L * 1800);
    Ref<Autopilot> ref(a);
    FrameStats stats;
    while (engine.time().frameCount < limit && !g_autopilotStop) {
        stats.timeFrame([&] { engine.frame(1.0 / 60.0); });
        if (recording) ticker.afterFrame(engine);
        if (!ref || engine.application().quitRequested()) break;
        if (!demo && ref->outcome() != Autopilot::Outcome::Playing) break;
        if (demo && ref->demoDone()) break;
    }
    int code = endOfRun(engine, ref.get(), demo, g_autopilotStop ? "stopped" : "the run reached its frame limit", out);
    if (o.stats) out << stats.report();
    if (recording) {
        if (ref) ref->onInput = nullptr;
        ticker.last(engine);
        rec.endFrame = engine.time().frameCount;
        rec.hashes = ticker.printed();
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
