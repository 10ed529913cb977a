#pragma once
// One try at a level, from the scene's start to the next scene load. It is running until it is
// completed or failed, and then it is over for good: a failed attempt never pays or unlocks, a
// completed one never fails. Each level manager (career, parking, free ride) owns one, and every
// path that would complete or fail its level asks it first, delayed calls and sequences scheduled
// before the end included. The first failure keeps its reason, the line the fail panel shows.
#include <string>
#include <utility>

namespace pv {

enum class AttemptState { Running, Completed, Failed };

class Attempt {
  public:
    AttemptState state() const { return state_; }
    bool running() const { return state_ == AttemptState::Running; }
    bool completed() const { return state_ == AttemptState::Completed; }
    bool failed() const { return state_ == AttemptState::Failed; }
    // Why the attempt failed ("" unless it has).
    const std::string& failReason() const { return reason_; }

    // Ends a running attempt; false, with nothing changed, when it has already ended.
    bool complete() { return end(AttemptState::Completed, {}); }
    bool fail(std::string reason) { return end(AttemptState::Failed, std::move(reason)); }

  private:
    bool end(AttemptState to, std::string reason) {
        if (!running()) return false;
        state_ = to;
        reason_ = std::move(reason);
        return true;
    }
    AttemptState state_ = AttemptState::Running;
    std::string reason_;
};

// The fail panel's one line for each way a level is lost.
namespace FailReason {
inline constexpr const char* TimeUp = "Time is up.";
inline constexpr const char* River = "The bus went into the river.";
inline constexpr const char* ThiefGotAway = "The thief got away.";
inline constexpr const char* PrisonerEscaped = "The prisoner escaped.";
inline constexpr const char* RivalFirst = "A rival finished first.";
inline constexpr const char* EscortLost = "The escort fell too far behind.";
inline constexpr const char* Crashed = "The bus crashed.";
// Parking: "The bus hit a cone." and the like, naming what was hit.
inline std::string hit(const std::string& what) { return "The bus hit " + what + "."; }
}  // namespace FailReason

}  // namespace pv
