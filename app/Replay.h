#pragma once
// Recording a run's input and playing it back (game/autopilot/Recording.h has the file). A
// replay starts from the recorded state with the store in memory (the saved game on disk is
// never touched), feeds the inputs at their frames and prints the state hash every 60 frames, as
// the recording run did, so the two lists can be compared.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/autopilot/Recording.h"

namespace pv {
class Engine;
}

namespace pv::app {

// Prints a hash line after each game frame whose number is a multiple of 60, and keeps them. Given
// the hashes a recording expects, it also notes the first frame where the run differs.
class HashTicker {
  public:
    explicit HashTicker(std::ostream& out, const std::vector<Recording::Expected>* expected = nullptr)
        : out_(out), expected_(expected) {}
    void afterFrame(Engine& engine);
    void last(Engine& engine);  // the closing line at the end of a run
    const std::vector<Recording::Expected>& printed() const { return printed_; }
    // The first frame whose hash differs from the expected one (or that was expected and never
    // reached, after last()); -1 while they agree.
    int64_t divergedAt() const { return diverged_; }
    void checkAllReached();

  private:
    void print(int64_t frame, uint64_t hash);
    std::ostream& out_;
    const std::vector<Recording::Expected>* expected_;
    size_t nextExpected_ = 0;
    std::vector<Recording::Expected> printed_;
    int64_t diverged_ = -1;
};

// Starts a recording of the run the engine is set up for (before its first frame): the build, the
// content folder's hash and the state it starts from. The caller adds the events, the hashes and
// the end and writes it. An empty `contentDir` is the game's own content.
Recording beginRecording(Engine& engine, const std::string& startScene, const std::string& contentDir);
bool writeRecording(const Recording& r, const std::string& path, std::string& error);

// Plays a recording headless on the content in `contentDir` (empty: the game's own); prints the
// hash lines and "replay: N frames, M inputs, ...". Exit status 0 when every hash is the recorded
// one, 1 when the replay diverges or the recording was made with other content, 2 when the file
// cannot be read or is not a recording.
int runReplay(Engine& engine, const std::string& path, const std::string& contentDir, std::ostream& out);

}  // namespace pv::app
