#pragma once
// The desktop player: a window with an OpenGL ES 3.0 picture of the engine's frames, the sound
// card fed by the engine's mixer, and mouse, touch, keyboard and game controller as input.
#include <functional>
#include <string>

namespace pv {

class Engine;
namespace app {
struct Options;
}

struct PlayerOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    long frames = -1;            // stop after N frames; -1 runs until quit
    std::string screenshotPath;  // write the last frame as PNG (frames default to 60)
    bool stats = false;          // overlay on screen and median/p99 frame times at exit
    bool mute = false;
    int quality = -1;            // engine quality level to start with; -1 keeps the engine's
    // After each frame; false ends the run (the autopilot's level is over and its result shown).
    std::function<bool()> afterFrame;
    // Once the last frame has run, while the game is still there (before the shutdown).
    std::function<void()> atEnd;
};

// Exit codes of runPlayer.
inline constexpr int kPlayerOk = 0;
inline constexpr int kPlayerScreenshotFailed = 1;
inline constexpr int kPlayerNoDisplay = 2;  // also: no OpenGL ES 3.0

// Opens the window and plays until the game quits, the window closes or `frames` are done. Ends
// with the store flushed and engine.shutdown(). On failure prints one line naming the problem.
int runPlayer(Engine& engine, const PlayerOptions& options);
// The same from the command line's options.
int runPlayer(Engine& engine, const app::Options& options, std::function<bool()> afterFrame = {},
              std::function<void()> atEnd = {});

}  // namespace pv
