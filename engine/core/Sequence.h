#pragma once
// Timed sequences: C++20 coroutines that a component starts and the engine resumes after the
// frame's updates. They wait game time (stands still at time scale 0), real time, or one frame.
//
//   Sequence Door::openSlowly() {
//       co_await waitSeconds(0.5f);
//       panel->setActive(true);
//   }
//   ... startSequence(openSlowly());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace pv {

using SequenceId = uint64_t;

struct SequenceWait {
    enum class Kind { None, GameSeconds, RealSeconds, Frames, Until };
    Kind kind = Kind::None;
    double until = 0;      // seconds to wait; made absolute by the engine when the sequence suspends
    bool resolved = false;
    long frames = 0;       // frames left
    std::function<bool()> predicate;
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        std::exception_ptr error;
        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

private:
    Handle h_;
};

// Awaitables. Each records what the sequence waits for; the engine resumes it when that holds.
struct WaitAwaiter {
    SequenceWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Game seconds (scaled time). Resolved against the engine's clock when the sequence suspends.
WaitAwaiter waitSeconds(float seconds);
WaitAwaiter waitRealSeconds(float seconds);
WaitAwaiter nextFrame();
WaitAwaiter waitFrames(long frames);
WaitAwaiter waitUntil(std::function<bool()> predicate);

}  // namespace pv
