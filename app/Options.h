#pragma once
// The command line of the parvolo binary. Each flag is one row of the table in Options.cpp (name,
// value, help text, what it sets), so adding a flag is a field here and a row there; --help is
// made from the same table.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pv::app {

struct Options {
    bool help = false, version = false;
    bool headless = false;
    std::string scene;       // start scene (default: the first of the build list)
    long frames = -1;        // stop after N frames; -1 runs until the game quits
    std::string dataDir;     // saved game folder (default: see PreferenceStore::defaultDirectory)
    std::string contentDir;  // scene files (default: the source tree's content/)
    std::string date;        // YYYY-MM-DD for the local clock
    bool offline = false;
    std::string script;      // headless script (docs/headless.md)
    bool check = false;      // validate the content and exit
    // Autopilot (docs/autopilot.md)
    bool autopilot = false;
    std::string autopilotMode;  // career, parking or freeride; empty: the demo of every level
    int autopilotLevel = 1;
    std::string autopilotDriver = "perfect";  // perfect or human
    int autopilotSeed = 1;                    // the human driver's wander and reading times
    std::string record;  // write the autopilot's inputs here
    std::string replay;  // play a recording back
    // Window
    std::string screenshot;
    bool stats = false, fullscreen = false, mute = false;
    int width = 1280, height = 720;
    int quality = -1;  // engine quality level override
};

struct OptionSpec {
    const char* name;   // "--scene"
    const char* value;  // "NAME" for a flag that takes a value; nullptr for a switch
    const char* help;
    const char* group;  // heading in --help ("" for the general ones)
    // Sets the option from its value; false with `error` set when the value is not acceptable.
    std::function<bool(Options&, const std::string& value, std::string& error)> apply;
};

const std::vector<OptionSpec>& optionTable();

// Parses argv (without the program name); on a bad flag returns nullopt and sets `error` to a
// message naming it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usageText();

}  // namespace pv::app
