// The SDKs' background thread, where the platform has threads (the web player swaps in
// app/web/InlineAdWorker.cpp, which runs each batch on the calling thread).
#include "packages/ads/AdSimulation.h"

namespace pv {

AdWorker::AdWorker() : thread_([this] { loop(); }) {}

AdWorker::~AdWorker() {
    {
        std::lock_guard lock(m_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void AdWorker::runBatch(std::vector<std::function<void()>>& tasks) {
    if (tasks.empty()) return;
    std::unique_lock lock(m_);
    batch_ = &tasks;
    done_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_; });
    batch_ = nullptr;
}

void AdWorker::loop() {
    std::unique_lock lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return quit_ || (batch_ && !done_); });
        if (quit_) return;
        auto* batch = batch_;
        lock.unlock();
        for (auto& t : *batch) {
            try {
                t();
            } catch (...) {
                // An event handler that throws must not take the SDK thread down.
            }
        }
        lock.lock();
        done_ = true;
        cv_.notify_all();
    }
}

}  // namespace pv
