#pragma once
// The headless script runner: plays a scene with scripted input and checks what happens, one
// command a line (docs/headless.md). The whole script is read and checked before the first frame,
// so a typo stops it at once (status 2) instead of half way.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pv {
class Engine;
class SceneObject;
}  // namespace pv

namespace pv::app {

struct ScriptCommand {
    int line = 0;
    std::string verb;                // "frames", "tap", "expect", ...
    std::vector<std::string> args;   // words, quotes removed; the last one may hold spaces
};

class ScriptRunner {
public:
    static constexpr double frameTime = 1.0 / 60.0;
    enum Status { Passed = 0, Failed = 1, CouldNotRun = 2 };
    // The most frames one `frames` or `seconds` command may ask for (about 19 days of game time).
    static constexpr int64_t maxFrames = 100000000;
    // Frames the whole run may step at most; -1 for no limit. Commands past it run without frames
    // (the fuzzer plays long waits this way).
    int64_t frameBudget = -1;

    // The runner prints the engine's log lines as they happen, its FAIL lines and dumps to `out`.
    ScriptRunner(Engine& engine, std::ostream& out);
    ~ScriptRunner();

    // Reads the whole script; false with `error` ("line 3: unknown command \"tapp\"").
    bool parse(const std::string& text, std::string& error);
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    // Runs the parsed commands. The scene to start in must already be asked for (loadScene); the
    // first frame starts it. Passed when every expectation held.
    Status run();
    int failures() const { return failures_; }
    int64_t framesRun() const { return frames_; }

private:
    void execute(const ScriptCommand& c);
    void expect(const ScriptCommand& c);
    void fail(const ScriptCommand& c, const std::string& what);
    void step(int64_t n);
    // The object a PATH names: names from its root joined by "/", or "@TYPE.FIELD[index]".
    SceneObject* object(const std::string& path, std::string& why);
    bool uiPoint(const ScriptCommand& c, SceneObject& o, float& x, float& y);
    void onLog(int level, const std::string& text);

    Engine& engine_;
    std::ostream& out_;
    std::vector<ScriptCommand> commands_;
    std::vector<std::string> sinceExpect_;  // log lines since the previous expect
    struct Held {
        std::string path;
        int id;
        float x, y;
    };
    std::vector<Held> held_;
    int nextPointer_ = 2;
    int failures_ = 0;
    int64_t frames_ = 0;
};

// Reads FILE and runs it on an engine whose start scene has been asked for; prints a closing
// line. Returns the process exit status (0 passed, 1 an expectation failed or the saved game could
// not be written at the end, 2 could not run).
int runScriptFile(Engine& engine, const std::string& path, std::ostream& out);

}  // namespace pv::app
