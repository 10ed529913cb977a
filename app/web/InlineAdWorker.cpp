// The ad SDKs' worker for a browser without threads: each batch runs on the calling (main)
// thread, inside AdTimeline::advance, in the same order the threaded worker keeps. Events then
// arrive on the main thread during the host frame, which the SDK stand-ins already allow (they
// post what the game must see to their main-thread queues either way).
// The threaded worker's fields stay in the class; nothing here needs them.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "packages/ads/AdSimulation.h"

namespace pv {

AdWorker::AdWorker() = default;

AdWorker::~AdWorker() = default;

void AdWorker::runBatch(std::vector<std::function<void()>>& tasks) {
    for (auto& t : tasks) {
        try {
            t();
        } catch (...) {
            // An event handler that throws must not take the SDK's loop down.
        }
    }
}

void AdWorker::loop() {}

}  // namespace pv
