#pragma once
// Hands work raised on another thread (ad SDK events) to the game's main thread. Any thread may
// post; only the owner drains it, on the main thread, so the handlers run there.
#include <functional>
#include <mutex>
#include <vector>

namespace pv {

class MainThreadQueue {
public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(m_);
        items_.push_back(std::move(fn));
    }
    // Runs everything posted so far, in order; work posted meanwhile waits for the next drain.
    template <class Runner>
    void drain(Runner&& run) {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(m_);
            now.swap(items_);
        }
        for (auto& fn : now) run(fn);
    }
    size_t size() const {
        std::lock_guard lock(m_);
        return items_.size();
    }

private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> items_;
};

}  // namespace pv
