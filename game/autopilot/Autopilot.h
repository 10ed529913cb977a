#pragma once
// A driver that plays the game through a player's inputs only: it taps the menu's buttons to pick
// a mode and a level, closes the instructions, skips the fly-by, and drives the bus with the
// gamepad axes and the handbrake key that the driving controls read, following the level's route
// hint (RouteHint): pure pursuit of a point ahead, a speed that suits the bends, a stop for
// traffic ahead, reverse where the hint says. It works the water jet's hold buttons at a fire and
// rams a fleeing vehicle in a chase. It never moves the bus itself.
//
// It lives on an object that survives scene loads. Each frame (late) it looks at the scene and
// decides the input for the next frame; `onInput` sees each input before it goes to the engine,
// so a recorder can keep them. When the level ends it reports the outcome and lets go of
// everything; a demo goes on to the next level.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/autopilot/AutopilotInput.h"
#include "game/autopilot/RouteDriver.h"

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

    static const char* modeName(int mode);  // "career", "parking", "freeride"
    static int modeFromName(const std::string& name);  // 0 when unknown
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
    void heldUpdate() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    enum class Phase { Waiting, Menu, Level, Done };
    void send(const AutopilotInput& e);
    void setDriving(const DriveInputs& in);
    void letGo();
    void finish(Outcome o, const std::string& reason);
    bool tapOp(const std::string& op, int arg = -1000000);
    // Taps the way out of a popup lying over `target`; true when it did (the tap waits).
    bool closePopupOver(SceneObject& target, std::string& why);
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
    float obstacleAhead(SceneObject& bus, Vector2 direction, bool chasing) const;
    bool clearWay(SceneObject& bus, SceneObject& target) const;
    bool clearWay(SceneObject& bus, Vector3 point, SceneObject* targetObject) const;
    std::vector<Mover> moversAround(SceneObject* prey) const;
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
    RouteDriver driver_;
    double levelStart_ = 0;
    int64_t nextActionFrame_ = 0;
    int64_t waitingSince_ = 0;
    double lastProgressTime_ = 0;
    float bestRemaining_ = 0;
    double blockedSince_ = -1;
    double recoverUntil_ = -1;
    double backOffUntil_ = -1;
    int recoveries_ = 0;
    int menuTaps_ = 0;
    int carTries_ = 0;
    bool demoDone_ = false;
    int closingAd_ = -1;  // the full-screen ad (by its shown count) whose close button was tapped
    std::string lastMenuProblem_;
    DriveInputs sent_;
    bool sentAny_ = false;
    int ramPhase_ = 0;
    bool chased_ = false;
    bool direct_ = false;  // chasing straight at the prey this frame
    bool driving_ = false;
    bool leaving_ = false;  // a demo pressed next, restart or home and waits for the scene
    int retries_ = 0;
    double ramUntil_ = 0;
};

}  // namespace pv
