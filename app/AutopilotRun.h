#pragma once
// parvolo --autopilot: the autopilot plays from the menu with the saved game it finds. With
// --mode and --level it plays that one level headless, prints its result line, the store's
// progress keys and the level manager's shown panels, and exits 0 won, 1 lost or timed out, 2
// could not run. Without --mode it plays the demo: every career level, then the parking levels,
// then free ride, a result line each (exit 0 when all were won). --record FILE keeps every input.
#include <ostream>

namespace pv {
class Engine;
}

namespace pv::app {

struct Options;

int runAutopilot(Engine& engine, const Options& o, std::ostream& out);
// In the window: the same autopilot as a demo to watch (or the chosen level), lines to `out`.
void attachAutopilot(Engine& engine, const Options& o, std::ostream& out);

}  // namespace pv::app
