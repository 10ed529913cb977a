#include "engine/core/Sequence.h"

namespace pv {

WaitAwaiter waitSeconds(float seconds) {
    WaitAwaiter a;
    a.wait.kind = SequenceWait::Kind::GameSeconds;
    a.wait.until = seconds;
    return a;
}

WaitAwaiter waitRealSeconds(float seconds) {
    WaitAwaiter a;
    a.wait.kind = SequenceWait::Kind::RealSeconds;
    a.wait.until = seconds;
    return a;
}

WaitAwaiter nextFrame() { return waitFrames(1); }

WaitAwaiter waitFrames(long frames) {
    WaitAwaiter a;
    a.wait.kind = SequenceWait::Kind::Frames;
    a.wait.frames = frames;
    return a;
}

WaitAwaiter waitUntil(std::function<bool()> predicate) {
    WaitAwaiter a;
    a.wait.kind = SequenceWait::Kind::Until;
    a.wait.predicate = std::move(predicate);
    return a;
}

}  // namespace pv
