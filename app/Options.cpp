/*
 * Turns command-line words into an Options value by looking up each one in a table. A row carries
 * a function object that checks the value and stores it, made by the small factories at the top
 * from a pointer to the field it fills. The parser and the help text both walk the same table, so
 * neither knows a flag by itself, apart from the short form of help. The simulated ads' rows are
 * the exception to the flow: they change process-wide settings and leave the Options value alone.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/platform/Clock.h"
#include "packages/ads/AdSimulation.h"

namespace pv::app {

namespace {

using Apply = std::function<bool(Options&, const std::string&, std::string&)>;

// Makes the setter for a switch. The member pointer is bound when the table is built, the Options
// object only when the flag is parsed, so one table serves every parse. The value and the error
// are unused, since a switch cannot be wrong.
template <class T>
Apply setFlag(T Options::*field) {
    return [field](Options& o, const std::string&, std::string&) {
        o.*field = true;
        return true;
    };
}

// Accepts text of any form, even empty; whether a folder, file or scene of that name exists is not
// tested at this stage.
Apply setText(std::string Options::*field) {
    return [field](Options& o, const std::string& v, std::string&) {
        o.*field = v;
        return true;
    };
}

// One of a few words, named in the error as `words` ("career, parking or freeride").
Apply setChoice(const char* name, std::string Options::*field, std::vector<std::string> choices, const char* words) {
    // Captures by copy because the setter outlives this call. The word list is copied whole, but
    // `name` and `words` are copied as pointers, so they must point at text that lasts as long as
    // the table, as string literals do.
    return [=](Options& o, const std::string& v, std::string& error) {
        if (std::find(choices.begin(), choices.end(), v) == choices.end()) {
            error = std::string("option ") + name + " needs " + words + ", got \"" + v + "\"";
            return false;
        }
        o.*field = v;
        return true;
    };
}

// Both bounds are inclusive. They must also fit in T, because the range test on the long is what
// makes the narrowing cast further down keep the value.
template <class T>
Apply setNumber(const char* name, T Options::*field, long lo, long hi) {
    return [=](Options& o, const std::string& v, std::string& error) {
        long n = 0;
        // from_chars stops at the first character it cannot use: "12x" yields 12 with the pointer
        // left on the x. Comparing that pointer with the end of the text is what refuses such
        // input. A leading blank or plus sign is refused too.
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || n < lo || n > hi) {
            error = std::string("option ") + name + " needs a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", got \"" + v + "\"";
            return false;
        }
        o.*field = T(n);
        return true;
    };
}

// The simulated ad networks' options go to their process-wide overrides.
Apply adOption(const char* name) {
    // Rebuilds a single "name=value" word for the ad parser, so "--ad-fill" with "0.5" becomes
    // "--ad-fill=0.5"; a switch goes in as its bare name. Success needs both a true result and an
    // empty error, so a message left in `error` also stops the parse.
    return [name](Options&, const std::string& v, std::string& error) {
        return parseAdSimulationOption(v.empty() ? std::string(name) : std::string(name) + "=" + v, &error) &&
               error.empty();
    };
}

}  // namespace

// The order of the rows is the order of the help text. Rows of one group must stay next to each
// other, because a heading is printed each time the group changes from one row to the next.
const std::vector<OptionSpec>& optionTable() {
    // Built on the first call and kept until the program ends, which lets the parser hold a
    // pointer to a row.
    static const std::vector<OptionSpec> table = {
        {"--help", nullptr, "this text", "", setFlag(&Options::help)},
        {"--version", nullptr, "the game's version", "", setFlag(&Options::version)},
        {"--headless", nullptr, "run without a window: fixed 1/60 s frames, the log on standard output", "",
         setFlag(&Options::headless)},
        {"--scene", "NAME", "start in this scene (default: the first of the build list)", "",
         setText(&Options::scene)},
        {"--frames", "N", "stop after N frames", "", setNumber("--frames", &Options::frames, 0, 100000000)},
        {"--data-dir", "DIR",
         "where the saved game lives (default: $PARVOLO_DATA_DIR, else $XDG_DATA_HOME/parvolo, else "
         "~/.local/share/parvolo)",
         "", setText(&Options::dataDir)},
        {"--content", "DIR", "the game's content folder with scenes/ and tags.json", "",
         setText(&Options::contentDir)},
        {"--date", "YYYY-MM-DD", "the local date the game sees", "",
         [](Options& o, const std::string& v, std::string& error) {
             // The parsed date serves only to test the text; the option keeps the string as it was
             // typed.
             LocalDate d;
             if (!LocalDate::parseIso(v, d)) {
                 error = "option --date needs a date as YYYY-MM-DD, got \"" + v + "\"";
                 return false;
             }
             o.date = v;
             return true;
         }},
        {"--offline", nullptr, "the device has no internet connection", "", setFlag(&Options::offline)},
        {"--script", "FILE", "run a headless script of commands and checks (docs/headless.md); exit 0 when all held", "",
         setText(&Options::script)},
        {"--check", nullptr, "validate every scene of the build list, one line per problem; exit 0 when clean", "",
         setFlag(&Options::check)},
        {"--autopilot", nullptr,
         "the autopilot plays from the menu: the level of --mode and --level, else the demo of every level",
         "Autopilot", setFlag(&Options::autopilot)},
        {"--mode", "MODE", "career, parking or freeride: what the autopilot plays", "Autopilot",
         setChoice("--mode", &Options::autopilotMode, {"career", "parking", "freeride"}, "career, parking or freeride")},
        {"--level", "N", "the level the autopilot plays (career 1-10, parking 1-40)", "Autopilot",
         setNumber("--level", &Options::autopilotLevel, 1, 40)},
        {"--driver", "NAME", "perfect (the default) or human: a person's reaction time, keys, pace and wandering line",
         "Autopilot", setChoice("--driver", &Options::autopilotDriver, {"perfect", "human"}, "perfect or human")},
        {"--seed", "N", "the human driver's seed: how its line wanders and how long it reads (default 1)", "Autopilot",
         setNumber("--seed", &Options::autopilotSeed, 0, 1000000)},
        {"--record", "FILE", "with --autopilot: write every input with its frame; print the state hash every 60 frames",
         "Autopilot", setText(&Options::record)},
        {"--replay", "FILE", "play a recording back headless, printing the state hash every 60 frames", "Autopilot",
         setText(&Options::replay)},
        {"--screenshot", "FILE", "render the frames and save the last one as PNG (60 frames unless --frames)",
         "Window", setText(&Options::screenshot)},
        {"--width", "W", "window width (default 1280)", "Window", setNumber("--width", &Options::width, 160, 16384)},
        {"--height", "H", "window height (default 720)", "Window",
         setNumber("--height", &Options::height, 120, 16384)},
        {"--fullscreen", nullptr, "start in full screen", "Window", setFlag(&Options::fullscreen)},
        {"--quality", "N", "engine quality level 0-5", "Window", setNumber("--quality", &Options::quality, 0, 5)},
        {"--stats", nullptr, "print the frame-time median and 99th percentile at exit", "Window",
         setFlag(&Options::stats)},
        {"--mute", nullptr, "no sound", "Window", setFlag(&Options::mute)},
        {"--ad-latency", "S", "seconds a simulated ad takes to load (default 1)", "Ads", adOption("--ad-latency")},
        {"--ad-fill", "P", "share of ad loads that fill, 0 to 1 (default 1)", "Ads", adOption("--ad-fill")},
        {"--ad-duration", "S", "seconds an interstitial or video runs (default 5)", "Ads", adOption("--ad-duration")},
        {"--ad-rewarded-duration", "S", "seconds a rewarded ad counts down before it pays (default 5)", "Ads",
         adOption("--ad-rewarded-duration")},
        {"--ad-seed", "N", "seed of the simulated fill", "Ads", adOption("--ad-seed")},
        {"--ad-no-autoclose", nullptr, "interstitials wait to be closed (the window's default)", "Ads",
         adOption("--ad-no-autoclose")},
        {"--ad-test-mode", nullptr, "the ad manager uses the networks' test units", "Ads", adOption("--ad-test-mode")},
    };
    return table;
}

std::string usageText() {
    std::string out =
        "usage: parvolo [options]\n"
        "\n"
        "Plays Parvolo in a window. Without a display, use --headless:\n"
        "  parvolo --headless --scene Demo --frames 60\n";
    // A value that no row uses as its group, so the first row, whose group is empty, still counts
    // as a change and gets its "Options:" heading.
    std::string group = "-";
    for (const auto& spec : optionTable()) {
        if (group != spec.group) {
            group = spec.group;
            out += group.empty() ? "\nOptions:\n" : "\n" + group + " options:\n";
        }
        std::string left = std::string("  ") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
        // Help starts at column 24 when the left part is shorter than that: "  --help" has 8
        // characters and gets 16 blanks. A longer one, such as "  --ad-rewarded-duration S" with
        // 26, gets two blanks and pushes its help text to the right.
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        out += left + spec.help + "\n";
    }
    return out;
}

// Works from left to right and stops at the first bad argument. A repeated flag overwrites the
// earlier value, so the last one wins. Ad options take effect as they are met, so those before a
// bad argument have already changed the process-wide settings when this returns nullopt.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // Only this whole-word comparison finds a flag, so "--level=3" is an unknown option while
        // "--level 3" is accepted.
        const std::string a = args[i] == "-h" ? "--help" : args[i];
        const OptionSpec* spec = nullptr;
        for (const auto& s : optionTable())
            if (a == s.name) spec = &s;
        if (!spec) {
            error = "unknown option \"" + args[i] + "\" (see parvolo --help)";
            return std::nullopt;
        }
        std::string value;
        // The next argument is taken as the value whatever it looks like. That way "--level -1"
        // reaches the number setter and is refused with the allowed range, not as an unknown
        // option.
        if (spec->value) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value (" + spec->value + ")";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (!spec->apply(o, value, error)) return std::nullopt;
    }
    return o;
}

}  // namespace pv::app
