#pragma once
// parvolo --autopilot: the autopilot plays from the menu with the saved game it finds. With
// --mode and --level it plays that one level headless, prints its result line, the store's
// progress keys and the level manager's shown panels, and exits 0 won, 1 lost or timed out, 2
// could not run. Without --mode it plays the demo: every career level, then the parking levels,
// then free ride, a result line each (exit 0 when all were won). --record FILE keeps every input.
// In the window it plays the same way and ends with the same lines and exit status.
#include <ostream>

#include "engine/core/Object.h"

namespace pv {
class Autopilot;
class Engine;
}

namespace pv::app {

struct Options;

int runAutopilot(Engine& engine, const Options& o, std::ostream& out);
// In the window: the same autopilot as a demo to watch (or the chosen level), lines to `out`.
class WindowAutopilot {
  public:
    WindowAutopilot(Engine& engine, const Options& o, std::ostream& out);
    // After each frame of the window: false once the level's result has been shown for two
    // seconds (a demo: once it is done), after printing the closing lines.
    bool afterFrame();
    // The exit status, as headless; a window closed (or --frames done) before the result counts
    // as stopped. The first call prints the closing lines: make it while the game is still there.
    int finish();

  private:
    Engine& engine_;
    std::ostream& out_;
    Ref<Autopilot> autopilot_;
    bool demo_;
    double overAt_ = -1;
    int code_ = -1;
};

}  // namespace pv::app
