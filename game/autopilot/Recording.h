#pragma once
// Recordings of a run's input, and the state hash that tells whether a replay did the same. A
// recording holds what the run started from (the screen size, the date the game saw, the
// network, the start scene and the whole saved game) and then every input the autopilot gave,
// each with the frame that first saw it:
//
//   parvolo-recording 1
//   screen 1280 720
//   date 2025-06-03
//   online 1
//   scene Boot
//   store 12            (that many lines of the store's own file follow)
//   ...
//   431 pointer down 11 640 360
//   433 axis throttle 0.6
//   end 5120
#include <cstdint>
#include <string>
#include <vector>

#include "game/autopilot/AutopilotInput.h"

namespace pv {

class Engine;

struct Recording {
    static constexpr const char* magic = "parvolo-recording 1";
    int width = 1280, height = 720;
    std::string date;  // YYYY-MM-DD
    bool online = true;
    std::string scene;
    std::string store;  // the store's file text
    struct Event {
        int64_t frame = 0;
        AutopilotInput input;
    };
    std::vector<Event> events;
    int64_t endFrame = 0;

    std::string text() const;
    // False with `error` ("line 7: ...") when the text is not a whole recording.
    static bool parse(const std::string& text, Recording& out, std::string& error);
};

// A 64-bit hash of what the game is in: the bus's pose (the active object tagged "Player"), the
// whole store, and which panels are shown (every active canvas and its active children, by path).
uint64_t stateHash(Engine& engine);
// "hash 120 0123456789abcdef"
std::string hashLine(int64_t frame, uint64_t hash);

}  // namespace pv
