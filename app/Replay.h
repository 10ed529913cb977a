#pragma once
// Recording a run's input and playing it back (game/autopilot/Recording.h has the file). A
// replay starts from the recorded state with the store in memory (the saved game on disk is
// never touched), feeds the inputs at their frames and prints the state hash every 60 frames, as
// the recording run did, so the two lists can be compared.
#include <cstdint>
#include <ostream>
#include <string>

#include "game/autopilot/Recording.h"

namespace pv {
class Engine;
}

namespace pv::app {

// Prints a hash line after each game frame whose number is a multiple of 60.
class HashTicker {
  public:
    explicit HashTicker(std::ostream& out) : out_(out) {}
    void afterFrame(Engine& engine);
    void last(Engine& engine);  // the closing line at the end of a run
  private:
    std::ostream& out_;
    int64_t printed_ = -1;
};

// Starts a recording of the run the engine is set up for (before its first frame): the state it
// starts from. The caller adds the events and the end and writes it.
Recording beginRecording(Engine& engine, const std::string& startScene);
bool writeRecording(const Recording& r, const std::string& path, std::string& error);

// Plays a recording headless; prints the hash lines and "replay: N frames, M inputs". Exit
// status 0, or 2 when the file cannot be read or is not a recording.
int runReplay(Engine& engine, const std::string& path, std::ostream& out);

}  // namespace pv::app
