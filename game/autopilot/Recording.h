#pragma once
// Recordings of a run's input, and the state hash that tells whether a replay did the same. A
// recording names the build and the content it was made with, holds what the run started from
// (the screen size, the date the game saw, the network, the start scene and the whole saved game),
// then every input the autopilot gave, each with the frame that first saw it, and the state hash
// the run had every 60 frames and at its end, which a replay must meet:
//
//   parvolo-recording 2
//   build 0.1.0
//   content 0123456789abcdef   (contentHash of the content folder)
//   screen 1280 720
//   date 2025-06-03
//   online 1
//   scene Boot
//   store 12            (that many lines of the store's own file follow)
//   ...
//   431 pointer down 11 640 360
//   433 axis throttle 0.6
//   hash 480 0123456789abcdef
//   end 5120
#include <cstdint>
#include <string>
#include <vector>

#include "game/autopilot/AutopilotInput.h"

namespace pv {

class Engine;

struct Recording {
    static constexpr const char* magic = "parvolo-recording 2";
    // The longest run a recording may describe (about 19 days of game time), so that no count of
    // frames in a file can overflow.
    static constexpr int64_t maxFrames = 100000000;
    std::string build;    // the version of the game that recorded it
    uint64_t content = 0;  // contentHash of the content folder it ran on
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
    struct Expected {
        int64_t frame = 0;
        uint64_t hash = 0;
        bool operator==(const Expected&) const = default;
    };
    std::vector<Expected> hashes;  // in frame order
    int64_t endFrame = 0;

    std::string text() const;
    // False with `error` ("line 7: ...") when the text is not a whole recording.
    static bool parse(const std::string& text, Recording& out, std::string& error);
};

// A 64-bit hash of the scene data a run plays on: every .json file below `contentDir` (names and
// bytes, in name order). 0 when the folder cannot be read.
uint64_t contentHash(const std::string& contentDir);

// A 64-bit hash of what the game is in: the bus's pose (the active object tagged "Player"), the
// whole store, and which panels are shown (every active canvas and its active children, by path).
uint64_t stateHash(Engine& engine);
// "0123456789abcdef"
std::string hashText(uint64_t hash);
// "hash 120 0123456789abcdef"
std::string hashLine(int64_t frame, uint64_t hash);

}  // namespace pv
