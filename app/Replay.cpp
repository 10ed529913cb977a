/*
 * Captures the state a run starts from, and plays such a recording back while comparing state
 * hashes along the way. A replay first puts the recorded store, date, network state, screen size
 * and scene into the engine, then feeds the inputs frame by frame. The hash ticker prints a line
 * at intervals and moves a cursor through the recorded hashes in step with the run, keeping the
 * first frame where they part. Its closing calls have an order: last() first, then
 * checkAllReached().
 */
#include "app/Replay.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Check.h"
#include "engine/core/Engine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/PreferenceStore.h"

namespace pv::app {

void HashTicker::print(int64_t frame, uint64_t hash) {
    out_ << hashLine(frame, hash) << "\n";
    out_.flush();
    printed_.push_back({frame, hash});
    // Once a divergence is noted the comparison ends, so divergedAt() keeps the first frame; later
    // hashes are still printed and stored.
    if (!expected_ || diverged_ >= 0) return;
    const auto& want = *expected_;
    // Expected hashes are met in frame order. If the cursor stands at frame 60 and the run prints
    // 120 next, the hash for 60 can no longer come, and 60 is reported.
    for (; nextExpected_ < want.size() && want[nextExpected_].frame < frame; ++nextExpected_) {
        diverged_ = want[nextExpected_].frame;  // a frame the recording hashed and this run did not
        out_ << "replay: diverged at frame " << diverged_ << ": the recording has a hash there, the replay none\n";
        return;
    }
    // A frame hashed here but absent from the recording moves nothing and is no divergence.
    if (nextExpected_ < want.size() && want[nextExpected_].frame == frame) {
        if (want[nextExpected_].hash != hash) {
            diverged_ = frame;
            out_ << "replay: diverged at frame " << frame << ": the recording expects " << hashLine(frame, want[nextExpected_].hash)
                 << "\n";
        }
        ++nextExpected_;
    }
}

// The frame count can stand still between two calls, so the last printed frame is compared to
// avoid a second line for the same number.
void HashTicker::afterFrame(Engine& engine) {
    int64_t f = engine.time().frameCount;
    if (f > 0 && f % 60 == 0 && (printed_.empty() || printed_.back().frame != f)) print(f, stateHash(engine));
}

// A run that ends on frame 150 gets a line for 150 here; one that ends on 120 already has it from
// afterFrame().
void HashTicker::last(Engine& engine) {
    int64_t f = engine.time().frameCount;
    if (printed_.empty() || printed_.back().frame != f) print(f, stateHash(engine));
    out_.flush();
}

// Catches expected hashes beyond the end of the run, which print() cannot notice because no later
// frame comes. Calling it before last() would report the closing frame's hash as missing.
void HashTicker::checkAllReached() {
    if (!expected_ || diverged_ >= 0 || nextExpected_ >= expected_->size()) return;
    diverged_ = (*expected_)[nextExpected_].frame;
    out_ << "replay: diverged at frame " << diverged_ << ": the replay ended before it\n";
}

Recording beginRecording(Engine& engine, const std::string& startScene, const std::string& contentDir) {
    Recording r;
    r.build = PARVOLO_VERSION;
    r.content = contentHash(contentDir.empty() ? defaultContentFolder() : contentDir);
    r.width = engine.screenWidth();
    r.height = engine.screenHeight();
    // The date is read before the clock is replaced below.
    LocalDateTime now = engine.clock().now();
    r.date = now.date.iso();
    // The run sees the same noon of that day as its replay will.
    engine.setClock(std::make_unique<FixedClock>(LocalDateTime{now.date, 12, 0, 0}));
    r.online = engine.application().internetReachability != NetworkReachability::NotReachable;
    r.scene = startScene;
    // Taken before the first frame, so the replay starts from the values the run itself started
    // with.
    r.store = engine.store().serialize();
    return r;
}

bool writeRecording(const Recording& r, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    errno = 0;
    if (out) out << r.text();
    // The close writes what is still buffered: a full disk shows only there.
    if (out) out.close();
    if (!out) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

int runReplay(Engine& engine, const std::string& path, const std::string& contentDir, std::ostream& out) {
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
    const uint64_t content = contentHash(contentDir.empty() ? defaultContentFolder() : contentDir);
    // Stops before any frame is played: with different content the hashes could not be compared
    // meaningfully. A different build, by contrast, only prints a notice.
    if (r.content != content) {
        out << "replay: " << path << " was recorded with other content (content " << hashText(r.content)
            << ", this content folder " << hashText(content) << ")\n";
        return 1;
    }
    if (r.build != PARVOLO_VERSION)
        out << "replay: " << path << " was recorded by parvolo " << r.build << ", this is " << PARVOLO_VERSION
            << "; its hashes decide\n";
    if (engine.scenes().indexOf(r.scene) < 0) {
        out << "replay: the recording starts in scene \"" << r.scene << "\", which this build does not have\n";
        return 2;
    }
    std::string why;
    // The recorded store is about to be parsed into this one, so a store with a file behind it is
    // refused first.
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
    // The recording holds only online or not, so whatever kind of connection there was comes back
    // as a local network.
    engine.application().internetReachability =
        r.online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    engine.setScreenSize(r.width, r.height);
    engine.scenes().loadScene(r.scene);

    HashTicker ticker(out, &r.hashes);
    size_t next = 0;
    int64_t guard = 0;
    // The frame count alone might not end the loop, since it need not advance while the game is
    // held. The guard limits the number of passes: for a recording of 600 frames, to 600 * 20 +
    // 100000 = 112000.
    while (engine.time().frameCount < r.endFrame && guard++ < r.endFrame * 20 + 100000) {
        // Inputs for the coming frame go in between frames, as the devices' input does.
        int64_t coming = engine.time().frameCount + 1;
        // Inputs were recorded on game frames; held frames behind an ad get none.
        bool game = !engine.held();
        // Several inputs of one frame go in together, in recorded order. The comparison is "at or
        // before", so an input whose frame has passed is applied late and does not block those
        // behind it.
        if (game)
            for (; next < r.events.size() && r.events[next].frame <= coming; ++next)
                r.events[next].input.applyTo(engine.input());
        engine.frame(1.0 / 60.0);
        if (game) ticker.afterFrame(engine);
    }
    ticker.last(engine);
    ticker.checkAllReached();
    engine.shutdown();
    out << "replay: " << r.endFrame << " frames, " << r.events.size() << " inputs, ";
    if (ticker.divergedAt() >= 0) {
        out << "diverged from the recording at frame " << ticker.divergedAt() << "\n";
        return 1;
    }
    out << "the " << r.hashes.size() << " recorded hashes met\n";
    return 0;
}

}  // namespace pv::app
