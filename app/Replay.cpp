#include "app/Replay.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/PreferenceStore.h"

namespace pv::app {

void HashTicker::afterFrame(Engine& engine) {
    int64_t f = engine.time().frameCount;
    if (f > 0 && f % 60 == 0 && f != printed_) {
        out_ << hashLine(f, stateHash(engine)) << "\n";
        out_.flush();
        printed_ = f;
    }
}

void HashTicker::last(Engine& engine) {
    int64_t f = engine.time().frameCount;
    if (f != printed_) out_ << hashLine(f, stateHash(engine)) << "\n";
    out_.flush();
    printed_ = f;
}

Recording beginRecording(Engine& engine, const std::string& startScene) {
    Recording r;
    r.width = engine.screenWidth();
    r.height = engine.screenHeight();
    LocalDateTime now = engine.clock().now();
    r.date = now.date.iso();
    // The run sees the same noon of that day as its replay will.
    engine.setClock(std::make_unique<FixedClock>(LocalDateTime{now.date, 12, 0, 0}));
    r.online = engine.application().internetReachability != NetworkReachability::NotReachable;
    r.scene = startScene;
    r.store = engine.store().serialize();
    return r;
}

bool writeRecording(const Recording& r, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << r.text();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int runReplay(Engine& engine, const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << "replay: cannot read " << path << "\n";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Recording r;
    std::string error;
    if (!Recording::parse(ss.str(), r, error)) {
        out << "replay: " << path << ": " << error << "\n";
        return 2;
    }
    if (engine.scenes().indexOf(r.scene) < 0) {
        out << "replay: the recording starts in scene \"" << r.scene << "\", which this build does not have\n";
        return 2;
    }
    std::string why;
    if (engine.store().isOpen()) {
        out << "replay: refusing to replay onto a saved game on disk\n";
        return 2;
    }
    if (engine.store().parse(r.store, why) != PreferenceStore::ParseResult::Ok) {
        out << "replay: the recorded store is damaged: " << why << "\n";
        return 2;
    }
    LocalDate d;
    if (!LocalDate::parseIso(r.date, d)) {
        out << "replay: bad date \"" << r.date << "\"\n";
        return 2;
    }
    engine.setClock(std::make_unique<FixedClock>(LocalDateTime{d, 12, 0, 0}));
    engine.application().internetReachability =
        r.online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    engine.setScreenSize(r.width, r.height);
    engine.scenes().loadScene(r.scene);

    HashTicker ticker(out);
    size_t next = 0;
    int64_t guard = 0;
    while (engine.time().frameCount < r.endFrame && guard++ < r.endFrame * 20 + 100000) {
        // Inputs for the coming frame go in between frames, as the devices' input does.
        int64_t coming = engine.time().frameCount + 1;
        // Inputs were recorded on game frames; held frames behind an ad get none.
        bool game = !engine.held();
        if (game)
            for (; next < r.events.size() && r.events[next].frame <= coming; ++next)
                r.events[next].input.applyTo(engine.input());
        engine.frame(1.0 / 60.0);
        if (game) ticker.afterFrame(engine);
    }
    ticker.last(engine);
    engine.shutdown();
    out << "replay: " << r.endFrame << " frames, " << r.events.size() << " inputs\n";
    return 0;
}

}  // namespace pv::app
