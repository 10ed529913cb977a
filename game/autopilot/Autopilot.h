#pragma once
// A driver that plays the game through a player's inputs only: it taps the menu's buttons to pick
// a mode and a level, closes the instructions, skips the fly-by, and drives the bus with the
// gamepad axes and the handbrake key that the driving controls read. It never moves the bus itself.
//
// How the room is put together:
// - Autopilot (this component) lives on an object that survives scene loads. Each frame (late)
//   it finds the menu or the level manager, taps through the menu and the panels with a Finger
//   (Finger.h), works the water cannon at a fire, decides when a level is won or lost and reports
//   it (Result); a demo goes on to the next level.
// - While the bus may drive it looks at the level once (Situation.h: the bus, the prey, the
//   escorted vehicles, rivals, traffic, and the rays of Sight) and asks the Pilot (Pilot.h) for
//   this frame's BusInput. The Pilot tries its behaviours (Behaviours.h) in priority order:
//   recover, chase, escort, race, follow the route; the first that returns inputs drives.
// - The behaviours that keep to the roads share RouteFollowing: the level's RouteHint as a
//   RoutePath of legs and arcs (RoutePath.h), driven by pure pursuit at a speed the bends allow
//   (RouteDriver.h). Every number they drive by is in AutopilotTuning (AutopilotTuning.h).
// - With the human-like driver, HumanHands (HumanHands.h) stands between the Pilot and the bus:
//   the inputs reach the keys a reaction time late, the line wanders, and the instructions are
//   read before they are closed; the Pilot drives by its slower tuning.
// - The inputs go out as AutopilotInput events (AutopilotInput.h); `onInput` sees each one before
//   it goes to the engine, so a recorder (Recording.h) can keep them for a replay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/autopilot/AutopilotInput.h"
#include "game/autopilot/AutopilotTuning.h"
#include "game/autopilot/HumanHands.h"
#include "game/autopilot/Pilot.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

class Finger;
class RouteHint;
class SceneObject;

class Autopilot : public Component {
  public:
    enum class Outcome { Playing, Won, Lost, CouldNotRun };
    // Modes by their "Mode" numbers.
    static constexpr int Career = 1, Parking = 2, FreeRide = 3;

    // What to play. In a gameplay scene it plays the level that is there.
    int mode = Career;
    int level = 1;
    bool demo = false;             // after each level go on to the next one, until all are played
    float freeRideSeconds = 120;   // a free ride is won after this long without failing, coins taken
    float giveUpSeconds = 300;     // a level without a countdown is lost after this long
    float stuckSeconds = 25;       // no progress this long with the controls up: lost
    bool trace = false;            // a log line a second while driving (position, speeds, route)
    // Who drives: "perfect" (aims at once, knows every route) or "human" (a person's limits,
    // HumanHands.h: a reaction time, keys, a lower top speed, a wandering line, time to read).
    std::string driver = "perfect";
    int seed = 1;  // the human driver's wander and reading times

    static const char* modeName(int mode);  // "career", "parking", "freeride"
    static int modeFromName(const std::string& name);  // 0 when unknown
    static bool driverKnown(const std::string& name);  // "perfect" or "human"
    // Puts an autopilot on a new object that survives scene loads (or returns the one there).
    static Autopilot* attach(Engine& engine, int mode, int level);
    static Autopilot* find(Engine& engine);

    struct Result {
        int mode = Career, level = 1;
        Outcome outcome = Outcome::Playing;
        double seconds = 0;         // game time from the start of the drive to the level's end
        double countdownLeft = -1;  // seconds left on the countdown; -1 without one
        int coins = 0;              // coins taken (parking, free ride)
        std::string reason;         // where and why a level was lost or could not run
        std::string line() const;   // the one result line
    };
    Outcome outcome() const { return result_.outcome; }
    const Result& result() const { return result_; }
    // Every level finished so far (a demo plays several).
    const std::vector<Result>& results() const { return results_; }
    // Called with each result as it is decided.
    std::function<void(const Result&)> onResult;
    // Sees each input before it is applied.
    std::function<void(const AutopilotInput&)> onInput;
    // Set once a demo has played everything it can.
    bool demoDone() const { return demoDone_; }

    void onStart() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    enum class Phase { Waiting, Menu, Level, Done };
    void send(const AutopilotInput& e);
    void setDriving(const BusInput& in);
    void holdKeys(const DriveKeys& keys);
    bool humanStillReading(double shownSince, bool reading);
    void letGo();
    void finish(Outcome o, const std::string& reason);
    bool tapOp(const std::string& op, int arg = -1000000);
    void couldNotRun(const std::string& why);

    void menu();
    void skipMissingMenu();
    void levelStep();
    void newAttempt();
    bool levelEnded();
    void careerExtras(bool& drive);
    void parkingExtras(bool& drive);
    void drive();
    bool fireFighting();
    Transform* fireToAim(const Vector3& busAt) const;
    SceneObject* levelObject() const;
    double countdownLeft() const;
    void nextTarget(bool won);
    std::string where() const;

    std::unique_ptr<Finger> finger_;
    Phase phase_ = Phase::Waiting;
    Result result_;
    std::vector<Result> results_;
    // The level being played.
    Ref<Component> manager_;
    Ref<RouteHint> hint_;
    AutopilotTuning tuning_;
    std::unique_ptr<Pilot> pilot_;
    double levelStart_ = 0;
    int64_t nextActionFrame_ = 0;
    int64_t waitingSince_ = 0;
    int menuTaps_ = 0;
    int carTries_ = 0;
    bool demoDone_ = false;
    std::string lastMenuProblem_;
    BusInput sent_;
    bool sentAny_ = false;
    std::unique_ptr<HumanHands> human_;
    DriveKeys keys_;
    bool keysAny_ = false;
    double instructionsSince_ = -1, skipSince_ = -1;  // when the human first saw each
    bool driving_ = false;
    bool leaving_ = false;  // a demo pressed next, restart or home and waits for the scene
    int retries_ = 0;
};

}  // namespace pv
