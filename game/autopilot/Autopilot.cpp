/*
 * Plays the game by itself towards a wanted mode and level, tapping what the screens show and
 * driving the bus along the level's route hint. Each frame lateUpdate hands over to the menu, to
 * the running level, or to a wait with a limit. In a level the outcome is judged first, then
 * panels, cutscenes and fires are dealt with, and then the Pilot turns the Situation into pedals
 * and steering. Taps, keys and axes go out through send. finish records each result and stops the
 * run or, in a demo, leaves nextTarget to choose what follows.
 */
#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/autopilot/ContactWatch.h"
#include "game/autopilot/Finger.h"
#include "game/autopilot/Situation.h"
#include "game/career/CountdownScript.h"
#include "game/career/FireFighter.h"
#include "game/career/GameManager.h"
#include "game/career/Level9.h"
#include "game/career/WaterCannon.h"
#include "game/career/level12.h"
#include "game/core/Progression.h"
#include "game/core/RouteHint.h"
#include "game/core/Scenes.h"
#include "game/freeride/FreeRideManager.h"
#include "game/menu/gui.h"
#include "game/parking/Gamemanager.h"
#include "packages/vehicle/BusController.h"

namespace pv {

PV_COMPONENT(Autopilot) {
    t.field("mode", &Autopilot::mode)
        .field("level", &Autopilot::level)
        .field("demo", &Autopilot::demo)
        .field("freeRideSeconds", &Autopilot::freeRideSeconds)
        .field("giveUpSeconds", &Autopilot::giveUpSeconds)
        .field("stuckSeconds", &Autopilot::stuckSeconds)
        .field("trace", &Autopilot::trace)
        .field("driver", &Autopilot::driver)
        .field("seed", &Autopilot::seed);
}

namespace {

// The last level of each mode in a demo; after winning it, nextTarget goes on to the next mode.
constexpr int kCareerLevels = 10;
constexpr int kParkingLevels = 40;
// These limits count frames, not seconds: at 60 frames a second they come to a third of a second,
// 15 seconds and a minute.
constexpr int kSettleFrames = 20;     // frames after a tap before the next one (panels change)
constexpr int kMenuPatience = 900;    // frames the menu may stay without progress
constexpr int kWaitPatience = 3600;   // frames with neither the menu nor a level

bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

// Null for an empty reference as well as for a component that is switched off, so callers need a
// single test.
template <class T>
T* firstActive(const Ref<T>& r) {
    return r && r->isActiveAndEnabled() ? r.get() : nullptr;
}

Vector2 ground(Vector3 v) { return {v.x, v.z}; }

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string at(Vector2 p) { return "(" + fmt(p.x) + ", " + fmt(p.y) + ")"; }

// The route hint inside `root` when it has one, else the first active one anywhere.
RouteHint* hintUnder(Engine& engine, SceneObject* root) {
    if (root && root->activeInHierarchy())
        for (RouteHint* h : root->getComponentsInChildren<RouteHint>(false))
            if (h->isActiveAndEnabled()) return h;
    // Also reached when the level's object is inactive or has no active hint, and in free ride,
    // where levelObject gives null.
    return engine.findComponent<RouteHint>();
}

}  // namespace

const char* Autopilot::modeName(int m) {
    return m == Career ? "career" : (m == Parking ? "parking" : (m == FreeRide ? "freeride" : "unknown"));
}

// Gives 0 for a name it does not know, so callers can tell a mistyped mode from a real one.
int Autopilot::modeFromName(const std::string& name) {
    if (name == "career") return Career;
    if (name == "parking") return Parking;
    if (name == "freeride") return FreeRide;
    return 0;
}

bool Autopilot::driverKnown(const std::string& name) { return name == "perfect" || name == "human"; }

// Looks only at the roots of the persistent scene, where attach puts the object so that it
// outlives scene loads.
Autopilot* Autopilot::find(Engine& engine) {
    for (SceneObject* root : engine.persistentScene().roots())
        if (root)
            if (auto* a = root->getComponent<Autopilot>()) return a;
    return nullptr;
}

// Calling this again does not add a second autopilot; it gives the existing one a new target.
Autopilot* Autopilot::attach(Engine& engine, int m, int lv) {
    Autopilot* a = find(engine);
    if (!a) {
        SceneObject* obj = engine.createObject("Autopilot");
        engine.makePersistent(obj);
        a = obj->addComponent<Autopilot>();
    }
    a->mode = m;
    a->level = lv;
    return a;
}

// A won career level reads "autopilot: career level 3 won in 41.20 s, 12.00 s left on the
// countdown". A run that could not start carries its reason and no time, and coins are left out
// for career levels.
std::string Autopilot::Result::line() const {
    std::string out = std::string("autopilot: ") + modeName(mode);
    if (mode != FreeRide) out += " level " + std::to_string(level);
    const char* word = outcome == Outcome::Won    ? "won"
                       : outcome == Outcome::Lost ? "lost"
                       : outcome == Outcome::CouldNotRun ? "could not run"
                                                         : "playing";
    out += std::string(" ") + word;
    if (outcome == Outcome::CouldNotRun) return out + ": " + reason;
    out += " in " + fmt(seconds) + " s";
    out += countdownLeft >= 0 ? ", " + fmt(countdownLeft) + " s left on the countdown" : ", no countdown";
    if (mode != Career) out += ", " + std::to_string(coins) + (coins == 1 ? " coin" : " coins");
    if (!reason.empty()) out += " (" + reason + ")";
    return out;
}

// ---- input ----------------------------------------------------------------------------------

void Autopilot::send(const AutopilotInput& e) {
    // The listener hears of an event before it takes effect on the input.
    if (onInput) onInput(e);
    e.applyTo(input());
}

void Autopilot::setDriving(const BusInput& in) {
    if (human_) {
        // A person's hands on the keys, a reaction time behind what the situation asks for.
        SceneObject* bus = engine().findWithTag("Player");
        BusController* ctl = bus ? bus->getComponent<BusController>() : nullptr;
        // The hands get the bus's present steering as well as the wanted one, because keys can
        // only push the wheel left or right, not set it to a value.
        holdKeys(human_->keys(in, ctl ? ctl->busInput().steer : 0.0f, time().time));
        return;
    }
    auto axis = [&](const char* name, float now, float before) {
        // The first call sends each axis even when it is zero, so that nothing left from before
        // stays in force; afterwards only changes are sent. Throttle 0.5 held for 100 frames is
        // one event.
        if (!sentAny_ || now != before) send(AutopilotInput::axis(name, now));
    };
    axis("throttle", in.throttle, sent_.throttle);
    axis("brake", in.brake, sent_.brake);
    axis("steer", in.steer, sent_.steer);
    // A key needs no first event when it is up, so the handbrake is sent at the start only if it
    // is pulled.
    if (!sentAny_ ? in.handbrake : in.handbrake != sent_.handbrake) send(AutopilotInput::key("space", in.handbrake));
    sent_ = in;
    sentAny_ = true;
}

// Sends a key only when it goes down or comes up, so a key held over many frames gives one press
// and one release.
void Autopilot::holdKeys(const DriveKeys& k) {
    auto key = [&](const char* name, bool now, bool before) {
        if (now != before || (!keysAny_ && now)) send(AutopilotInput::key(name, now));
    };
    key("left", k.left, keys_.left);
    key("right", k.right, keys_.right);
    key("up", k.up, keys_.up);
    key("down", k.down, keys_.down);
    key("space", k.space, keys_.space);
    keys_ = k;
    keysAny_ = true;
}

// Releases whatever is held, by finger, keys or axes. The human driver's keys are let go through
// holdKeys directly, since setDriving would pass through the hands and their reaction time.
// Calling it again sends no further key or axis events.
void Autopilot::letGo() {
    if (finger_) finger_->releaseAll();
    if (keysAny_) holdKeys(DriveKeys{});
    if (sentAny_ && !human_) setDriving(BusInput{});
}

// True while a person would still be taking in what appeared at shownSince: the reading time for a
// page of text, the reaction time for a button.
bool Autopilot::humanStillReading(double shownSince, bool reading) {
    // The perfect driver acts at once; a person reads the page, or notices the button, first.
    if (!human_) return false;
    return time().time - shownSince < (reading ? human_->readingSeconds() : human_->reactionSeconds());
}

// ---- lifecycle ------------------------------------------------------------------------------

void Autopilot::onStart() {
    finger_ = std::make_unique<Finger>(engine(), [this](const AutopilotInput& e) { send(e); });
    result_.mode = mode;
    result_.level = level;
}

// Without this, keys and pedals held at that moment would stay down with nobody left to release
// them.
void Autopilot::onDisable() { letGo(); }

void Autopilot::onDestroy() { finger_.reset(); }

void Autopilot::lateUpdate() {
    // The finger is needed from here on, so it is made now if onStart has not run yet.
    if (!finger_) onStart();
    // Comes before the check for Done, so that a tap begun just before the end is still carried
    // through to its release.
    finger_->update();
    if (phase_ == Phase::Done) return;
    // The menu is asked first, so it wins over a level manager that is active at the same time.
    if (gui* g = firstActive(gui::instance)) {
        (void)g;
        if (phase_ != Phase::Menu) {
            phase_ = Phase::Menu;
            waitingSince_ = time().frameCount;
            // Forgetting the manager makes the next level count as a new attempt, whichever object
            // runs it.
            manager_.reset();
        }
        menu();
        return;
    }
    Component* m = nullptr;
    if (GameManager* c = firstActive(GameManager::Instance)) m = c;
    else if (Gamemanager* p = firstActive(Gamemanager::instance)) m = p;
    else if (FreeRideManager* f = firstActive(FreeRideManager::Instance)) m = f;
    if (!m) {
        if (phase_ != Phase::Waiting) waitingSince_ = time().frameCount;
        phase_ = Phase::Waiting;
        // This may end the run by itself, so the phase is tested again before the patience is
        // judged; otherwise a finished run would be reported twice.
        skipMissingMenu();
        // Boot, the loading bar and a scene load take seconds, not a minute.
        if (phase_ == Phase::Waiting && time().frameCount - waitingSince_ > kWaitPatience)
            couldNotRun("no menu and no level came up (scene \"" + engine().scenes().activeSceneName() +
                        "\" is showing; see the log above)");
        return;
    }
    phase_ = Phase::Level;
    // An attempt belongs to one manager object: another one, as after a restart that loads the
    // scene again, starts the clock, the pilot and the result afresh.
    if (manager_.get() != m) {
        manager_ = Ref<Component>(m);
        newAttempt();
    }
    levelStep();
}

void Autopilot::couldNotRun(const std::string& why) {
    result_.mode = mode;
    result_.level = level;
    finish(Outcome::CouldNotRun, why);
}

void Autopilot::finish(Outcome o, const std::string& reason) {
    // First of all, so that the bus does not keep driving on held pedals while the result is being
    // reported.
    letGo();
    result_.outcome = o;
    result_.reason = reason;
    result_.seconds = std::max(0.0, time().time - levelStart_);
    if (o != Outcome::CouldNotRun) result_.countdownLeft = countdownLeft();
    // A run that could not be played has no meaningful time, even when it got as far as driving
    // before this was noticed.
    if (o == Outcome::CouldNotRun) result_.seconds = 0;
    // Stored before the listener is called, so the listener finds this result already in the list.
    results_.push_back(result_);
    if (onResult) onResult(result_);
    if (!demo) {
        phase_ = Phase::Done;
        return;
    }
    nextActionFrame_ = time().frameCount + 120;  // let a watcher see the panel
}

// ---- the menu -------------------------------------------------------------------------------

void Autopilot::skipMissingMenu() {
    // A build without the menu: do what its buttons would have done (store the mode and the
    // level) and open the gameplay scene.
    SceneManager& scenes = engine().scenes();
    // Does nothing while a scene is loading or when the build has a menu, which will then come up
    // by itself.
    if (scenes.indexOf(Scenes::MainMenu) >= 0 || !scenes.pendingScene().empty()) return;
    if (time().frameCount - waitingSince_ < 30) return;
    const char* scene = Scenes::forMode(mode);
    if (!scene || scenes.indexOf(scene) < 0)
        return couldNotRun(std::string("this build has neither the menu nor the ") + modeName(mode) + " scene");
    // The scene is already open, so loading it again would only restart it; its manager is still
    // to come.
    if (scenes.activeSceneName() == scene) return;
    // newAttempt reads the level back from these same keys, so they must be stored before the
    // scene loads.
    store().SetInt("Mode", mode);
    if (mode == Career) store().SetInt("Level", level);
    if (mode == Parking) store().SetInt("Parking", level);
    log().info(std::string("autopilot: no menu in this build; starting ") + scene + " directly");
    scenes.loadScene(scene);
    waitingSince_ = time().frameCount;
}

// Finds a button by the operation it calls rather than by its name or place. A successful tap
// starts the settle time and renews the menu's patience; a failure leaves its cause in
// lastMenuProblem_, which is reported if the menu stays stuck.
bool Autopilot::tapOp(const std::string& op, int arg) {
    Button* b = finger_->buttonCalling(op, arg);
    if (!b) {
        lastMenuProblem_ = "no button to press for " + op;
        return false;
    }
    std::string why;
    if (!finger_->tap(b->gameObject(), why)) {
        lastMenuProblem_ = why;
        return false;
    }
    nextActionFrame_ = time().frameCount + kSettleFrames;
    waitingSince_ = time().frameCount;
    return true;
}

// One shown panel a branch, in the order they lie over each other (a notice over the mode panel,
// the privacy notice over the main menu). Longer than a screen, kept whole so that the order reads
// at a glance.
void Autopilot::menu() {
    gui& g = *gui::instance;
    if (demoDone_ || finger_->busy() || time().frameCount < nextActionFrame_) return;
    if (result_.outcome != Outcome::Playing && demo) {
        // Back in the menu after a level of a demo: the next target was chosen already.
        result_ = Result{};
    }
    result_.mode = mode;
    result_.level = level;
    // Each tap moves waitingSince_ on, so this measures the time since the last progress and not
    // the whole stay in the menu.
    if (time().frameCount - waitingSince_ > kMenuPatience)
        return couldNotRun("the menu did not get on: " + (lastMenuProblem_.empty() ? "nothing to press" : lastMenuProblem_));
    if (shown(g.Loading_Bar)) {
        // Loading may take as long as it likes: the patience starts again on each frame that shows
        // the bar.
        waitingSince_ = time().frameCount;
        return;
    }
    const int cash = store().GetInt("Cash");
    auto tapObject = [&](SceneObject& o) {
        std::string why;
        if (finger_->tap(o, why)) {
            nextActionFrame_ = time().frameCount + kSettleFrames;
            waitingSince_ = time().frameCount;
        } else {
            lastMenuProblem_ = why;
        }
    };
    // Cash does not grow while waiting here, so the run ends at once instead of using up its
    // patience.
    if (shown(g.NotEnoughPanel)) {
        return couldNotRun(std::string("not enough cash to buy the ") + modeName(mode) + " mode (Cash " +
                           std::to_string(cash) + ", it costs " +
                           std::to_string(mode == Parking ? Progression::kParkingModePrice : Progression::kFreeModePrice) + ")");
    }
    if (shown(g.PrivacyPanel)) {
        // One tap a visit: the box is ticked first, and the button is pressed on a later frame,
        // when the toggle reads as on.
        if (g.privacytogle && !g.privacytogle->isOn()) tapObject(g.privacytogle->gameObject());
        else if (g.Privacybtn) tapObject(g.Privacybtn->gameObject());
        return;
    }
    if (mode == Career && shown(g.level_Panel)) {
        // Levels count from 1 and the buttons from 0, so level 3 is g.level[2]; the range has to
        // be checked before the array is read.
        if (level < 1 || level > g.level.length()) return couldNotRun("there is no career level " + std::to_string(level));
        Button* b = g.level[level - 1].get();
        if (!b || !b->interactable)
            return couldNotRun("career level " + std::to_string(level) + " is locked (LevelCompleted " +
                               std::to_string(store().GetInt("LevelCompleted")) + ")");
        return tapObject(b->gameObject());
    }
    if (mode == Parking && shown(g.Parking_panel)) {
        if (level < 1 || level > g.levelparking.length())
            return couldNotRun("there is no parking level " + std::to_string(level));
        Button* b = g.levelparking[level - 1].get();
        if (!b || !b->interactable)
            return couldNotRun("parking level " + std::to_string(level) + " is locked (LevelCompletedparking " +
                               std::to_string(store().GetInt("LevelCompletedparking")) + ")");
        return tapObject(b->gameObject());
    }
    if (shown(g.Mode_panel)) {
        if (mode == Career) {
            tapOp("SelectCareer");
            return;
        }
        Ref<Button>& modeButton = mode == Parking ? g.ParkingButton : g.FreeButton;
        if (modeButton && modeButton->interactable && modeButton->isActiveAndEnabled())
            return tapObject(modeButton->gameObject());
        // Not bought yet: buy it as a player would, when the cash is there.
        const int price = mode == Parking ? Progression::kParkingModePrice : Progression::kFreeModePrice;
        // Cash equal to the price is enough. After buying, the mode panel is looked at again and
        // the mode's own button is tapped once it can be pressed.
        if (cash < price)
            return couldNotRun(std::string("the ") + modeName(mode) + " mode is not bought and Cash is " +
                               std::to_string(cash) + " (it costs " + std::to_string(price) + ")");
        tapOp(mode == Parking ? "BuyParkingMode" : "BuyFreeMode");
        return;
    }
    if (shown(g.Garrage_Panel)) {
        if (shown(g.GarageNextbtn)) {
            tapOp("next");
            return;
        }
        // The shown bus is not owned: look at the next one.
        if (++carTries_ > 6) return couldNotRun("no owned bus can be chosen in the garage");
        tapOp("CarChangeNext");
        return;
    }
    if (shown(g.MainMenu_Panel)) {
        if (!tapOp("OnGarrage")) tapOp("next");
        return;
    }
    // An earlier, more exact problem is kept, since it says more about why the menu is stuck.
    if (lastMenuProblem_.empty()) lastMenuProblem_ = "no menu panel is shown";
}

// ---- a level ----------------------------------------------------------------------------------

void Autopilot::newAttempt() {
    leaving_ = false;
    Result r;
    // Taken from the manager that is really running, not from the wanted mode, so the result names
    // what was played.
    r.mode = dynamic_cast<GameManager*>(manager_.get()) ? Career
             : dynamic_cast<Gamemanager*>(manager_.get()) ? Parking
                                                           : FreeRide;
    r.level = r.mode == Career ? store().GetInt("Level") : (r.mode == Parking ? store().GetInt("Parking") : 1);
    if (r.mode != mode || r.level != level) {
        // Playing what is there (a script switched the autopilot on inside a level).
        mode = r.mode;
        level = r.level;
    }
    result_ = r;
    levelStart_ = time().time;
    driving_ = false;
    // An empty hint makes the next drive see the level's hint as new and hand its route to the new
    // pilot; a hint kept from before would leave that pilot without one.
    hint_.reset();
    const bool human = driver == "human";
    tuning_ = human ? HumanHands::tuning() : AutopilotTuning{};
    // The same seed, mode and level give the same starting number, so a human-like run can be
    // repeated, a retry included. With seed 2 it is 202 + mode * 64 + level; the levels stay below
    // 64, so no two targets of one seed share a number.
    human_ = human ? std::make_unique<HumanHands>(uint32_t(seed) * 101u + uint32_t(r.mode * 64 + r.level)) : nullptr;
    // Below zero means not seen yet in this attempt; the first sighting stores the time.
    instructionsSince_ = skipSince_ = -1;
    pilot_ = std::make_unique<Pilot>(tuning_, stuckSeconds);
    carTries_ = 0;
    letGo();
}

// Seconds left, or -1 outside career and when no active countdown has an image. The image fills
// from 0 to 1 as time passes, so at a fill of 0.25 three quarters of the timer's steps remain, and
// 60 steps make a second.
double Autopilot::countdownLeft() const {
    if (result_.mode != Career) return -1;
    for (CountdownScript* c : allActive<CountdownScript>(const_cast<Engine&>(engine()))) {
        if (!c->img) continue;
        double frames = (1.0 - double(c->img->fillAmount())) * double(c->timer) / double(CountdownScript::kStepPerFrame);
        // A full image gives exactly 0, which levelEnded compares against to tell a run-out
        // countdown from other failures.
        return std::max(0.0, frames / 60.0);
    }
    return -1;
}

// Builds the closing part of a failure's reason: the bus's place on the ground, what it touches
// now or else hit last, and how far along the route it came.
std::string Autopilot::where() const {
    std::string out;
    if (SceneObject* bus = engine().findWithTag("Player")) {
        out = "bus at " + at(ground(bus->transform().position()));
        if (auto* w = bus->getComponent<ContactWatch>()) {
            if (!w->touching().empty()) out += " against " + w->touching().back();
            else if (!w->lastHit().empty()) out += ", last ran into " + w->lastHit() + " at " + fmt(w->lastHitTime() - levelStart_) + " s";
        }
    }
    if (pilot_ && !pilot_->driver().path().empty()) {
        const RouteDriver& driver = pilot_->driver();
        float left = driver.remaining();
        // Legs are counted from 0 inside and from 1 in the text.
        out += ", leg " + std::to_string(driver.leg() + 1) + " of " + std::to_string(driver.path().legs().size());
        if (std::isfinite(left)) out += ", " + fmt(left) + " m short of the route's end";
    } else {
        out += ", no route hint";
    }
    return out;
}

bool Autopilot::levelEnded() {
    // An outcome once settled stays, so finish does not run a second time while the end panel is
    // still up.
    if (result_.outcome != Outcome::Playing) return true;
    const double seconds = time().time - levelStart_;
    if (auto* gm = dynamic_cast<GameManager*>(manager_.get())) {
        if (shown(gm->CompletePanel)) {
            finish(Outcome::Won, "");
            return true;
        }
        if (shown(gm->FailPanel)) {
            double left = countdownLeft();
            finish(Outcome::Lost, std::string(left == 0 ? "the countdown ran out" : "the fail panel came up") + ", " + where());
            return true;
        }
        return false;
    }
    if (auto* pm = dynamic_cast<Gamemanager*>(manager_.get())) {
        result_.coins = pm->coins() / 5;
        if (shown(pm->panelGameCompleat)) {
            finish(Outcome::Won, "");
            return true;
        }
        if (shown(pm->panelGamefail) || pm->gameOver) {
            std::string hit = pm->NewTarget ? pm->NewTarget->owner()->path() : std::string("something");
            // The crash decides the outcome; the failed panel follows 2 seconds later.
            finish(Outcome::Lost, "hit " + hit + ", " + where());
            return true;
        }
        // A parking level may go on with neither panel shown, so a limit ends an attempt that gets
        // nowhere.
        if (seconds > giveUpSeconds) {
            finish(Outcome::Lost, "timed out, " + where());
            return true;
        }
        return false;
    }
    if (auto* fm = dynamic_cast<FreeRideManager*>(manager_.get())) {
        result_.coins = fm->coins() / FreeRideManager::CoinValue;
        if (shown(fm->FailPanel)) {
            finish(Outcome::Lost, "the ride failed, " + where());
            return true;
        }
        // Free ride has no winning panel: it lasts freeRideSeconds and is won with at least one
        // coin by then.
        if (seconds >= freeRideSeconds) {
            if (result_.coins > 0) finish(Outcome::Won, "");
            else finish(Outcome::Lost, "no coins taken, " + where());
            return true;
        }
    }
    return false;
}

void Autopilot::levelStep() {
    // The next button has been tapped but the old manager is still there; acting now would press
    // things in a level that is being left. newAttempt clears the flag.
    if (leaving_) return;
    if (result_.outcome != Outcome::Playing) {
        if (demo && !demoDone_ && time().frameCount >= nextActionFrame_ && !finger_->busy())
            nextTarget(result_.outcome == Outcome::Won);
        return;
    }
    if (levelEnded()) return;
    // Pedals and steering stay as last set while a tap is under way.
    if (finger_->busy()) return;
    // The extras clear this while a panel, a cutscene or a fire has the controls.
    bool driving = true;
    if (time().frameCount >= nextActionFrame_) {
        if (result_.mode == Career) careerExtras(driving);
        else if (result_.mode == Parking) parkingExtras(driving);
    }
    if (driving) {
        // The level's clock starts with the driving (the countdown starts when the instructions close).
        if (!driving_) {
            driving_ = true;
            levelStart_ = time().time;
        }
        drive();
    }
}

void Autopilot::careerExtras(bool& driving) {
    // The cast holds because newAttempt set Career only after finding that the manager is a
    // GameManager.
    auto& gm = static_cast<GameManager&>(*manager_);
    if (shown(gm.Instruction_Panel)) {
        // The drive's clock starts when the instructions close, whatever came before them (an
        // advert after the next button).
        driving = driving_ = false;
        if (shown(gm.FadeinScreen)) return;  // the fade-in lies over it
        // Stored once, on the first frame the page is clear of the fade; storing it each frame
        // would keep the reading time from ever passing.
        if (instructionsSince_ < 0) instructionsSince_ = time().time;
        if (humanStillReading(instructionsSince_, true)) return;
        tapOp("Instruction_Next");
        return;
    }
    // A cutscene with a skip button: skip it.
    if (!shown(gm.vico_Canvas) && finger_->buttonCalling("skip")) {
        driving = false;
        // Counts from the first sight of the button, in the same way as for the instructions.
        if (skipSince_ < 0) skipSince_ = time().time;
        if (humanStillReading(skipSince_, false)) return;
        tapOp("skip");
        return;
    }
    // Asked last, since a panel or a cutscene has to go before the water jet can be worked.
    if (fireFighting()) driving = false;
}

void Autopilot::parkingExtras(bool& driving) {
    auto& pm = static_cast<Gamemanager&>(*manager_);
    if (shown(pm.SkipPanel)) {
        driving = driving_ = false;  // the clock starts at the end of the fly-by
        tapOp("SkipCameraAnim");
    }
}

// True as soon as the spray button is there, even with no fire left to aim at, so that the bus is
// not driven while the jet has the controls.
bool Autopilot::fireFighting() {
    // At a fire the driving controls give way to the water jet's: their spray button tells.
    HoldButton* spray = finger_->holdCalling("Spray", 1);
    if (!spray) return false;
    // Replaces the last driving input, which would otherwise stay in force while the jet is aimed.
    setDriving(RouteDriver::pedals(BusState{}, 0, 0));
    WaterCannon* cannon = engine().findComponent<WaterCannon>();
    SceneObject* bus = engine().findWithTag("Player");
    Transform* fire = bus ? fireToAim(bus->transform().position()) : nullptr;
    if (!cannon || !fire || !bus) return true;
    Vector3 from = cannon->transform().position();
    const auto& ft = tuning_.fire;
    Vector3 to = fire->position() + Vector3{0, ft.aimAbove, 0};  // into the flames, not their foot
    float heading = bus->transform().eulerAngles().y;
    // The cannon turns relative to the bus, so the bus's heading is taken off the compass bearing,
    // the short way round: a bearing of 10 with a heading of 350 gives 20, not -340.
    float wantYaw = Mathf::deltaAngle(heading, std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg);
    float yawErr = Mathf::deltaAngle(cannon->yaw, wantYaw);
    float flat = std::hypot(to.x - from.x, to.z - from.z);
    // Kept within the cannon's own range, as the tilt button would otherwise be held for ever
    // after an angle it cannot reach. The smallest distance of 0.1 keeps the angle defined when
    // the fire is straight above or below.
    float wantPitch = Mathf::clamp(std::atan2(to.y - from.y, std::max(flat, 0.1f)) * Mathf::Rad2Deg, cannon->minPitch,
                                   cannon->maxPitch);
    float pitchErr = wantPitch - cannon->pitch;
    std::string why;
    auto holdOp = [&](const char* op, int arg, bool on) {
        if (HoldButton* h = finger_->holdCalling(op, arg)) finger_->hold(h->gameObject(), on, why);
    };
    // The two buttons of an axis share the cannon's one direction, and a button let go sets it
    // to none: the button not wanted is let go before the wanted one is pressed.
    auto axis = [&](const char* op, float err) {
        // Inside the tolerance neither button is wanted, which keeps the jet from swinging to and
        // fro about its aim: with a tolerance of 2, an error of 1.5 lets both go and an error of 3
        // holds the positive one.
        int want = err > ft.aimTolerance ? 1 : (err < -ft.aimTolerance ? -1 : 0);
        for (int d : {-1, 1})
            if (d != want) holdOp(op, d, false);
        if (want != 0) holdOp(op, want, true);
    };
    axis("Turn", yawErr);
    axis("Tilt", pitchErr);
    // Only the sideways error decides, so the water already runs while the tilt is still being
    // corrected.
    holdOp("Spray", 1, std::fabs(yawErr) < ft.sprayWithin);
    if (trace && time().frameCount % 60 == 0)
        log().info("autopilot: water jet yaw " + fmt(cannon->yaw) + " of " + fmt(wantYaw) + ", pitch " + fmt(cannon->pitch) +
                   " of " + fmt(wantPitch) + ", at " + fire->owner()->path());
    return true;
}

Transform* Autopilot::fireToAim(const Vector3& busAt) const {
    // A fire level ends only when every fire of it is out, so the jet goes to the nearest fire
    // still burning. A fire goes out a few seconds after the water first reaches it however long
    // the spraying lasts: the perfect driver moves on once a fire has been reached, the
    // human-like one sprays a fire until it sees the flames go out.
    Transform* best = nullptr;
    bool bestReached = true;
    float bestDistance = 1e30f;
    auto consider = [&](Component& c, bool reached) {
        // For the human-like driver all fires count as not reached, which leaves distance alone to
        // decide.
        if (human_) reached = false;
        float d = Vector3::distance(c.transform().position(), busAt);
        // A fire not yet reached beats a reached one at any distance, and among equals the nearer
        // wins: with a reached fire at 3 m and others at 20 m and 12 m, the one at 12 m is chosen.
        bool better = !best || (reached != bestReached ? !reached : d < bestDistance);
        if (better) {
            best = &c.transform();
            bestReached = reached;
            bestDistance = d;
        }
    };
    // A call still pending on the fire is the sign that water has reached it and it is on its way
    // out.
    for (FireFighter* f : allActive<FireFighter>(engine()))
        if (!f->out()) consider(*f, f->isCallPending("partical"));
    for (level12* f : allActive<level12>(engine()))
        if (!f->out()) consider(*f, f->isCallPending("wait"));
    return best;
}

// Null in free ride, which sends the search for a route hint over the whole scene.
SceneObject* Autopilot::levelObject() const {
    if (auto* gm = dynamic_cast<GameManager*>(manager_.get())) return gm->levelObject(result_.level);
    if (auto* pm = dynamic_cast<Gamemanager*>(manager_.get())) return pm->levelObject(result_.level);
    return nullptr;
}

void Autopilot::drive() {
    SceneObject* bus = engine().findWithTag("Player");
    BusController* ctl = bus ? bus->getComponent<BusController>() : nullptr;
    if (!ctl) return;
    // Added once to each bus; where reads it to say what the bus ran into.
    if (!bus->getComponent<ContactWatch>()) bus->addComponent<ContactWatch>();
    if (!pilot_) pilot_ = std::make_unique<Pilot>(tuning_, stuckSeconds);
    // The route: the hint of the level being played; a new hint (a later stage) starts afresh.
    RouteHint* hint = hintUnder(engine(), levelObject());
    // Compared by object, so the route and the pilot's progress along it are kept from frame to
    // frame until another hint takes over. A hint that disappears hands the pilot an empty route.
    if (hint != hint_.get()) {
        hint_ = Ref<RouteHint>(hint);
        std::optional<RoutePath> path;
        if (hint) path.emplace(hint->worldPoints(), hint->reverse.vec(), result_.mode == FreeRide, tuning_.cornerRadius);
        pilot_->newRoute(std::move(path), time().time);
    }
    if (!hint) {
        setDriving(RouteDriver::pedals(BusState{}, 0, 0));
        // A hint may appear a little after the driving starts, so the bus waits this long before
        // the level is given up.
        if (time().time - levelStart_ > tuning_.noRouteSeconds)
            finish(Outcome::CouldNotRun, "the level has no route hint, " + where());
        return;
    }
    Situation s = Situation::look(engine(), *bus, *ctl, result_.mode, tuning_);
    // Has to come before decide, so that this frame's decision already contains the wandering.
    if (human_) pilot_->wander(human_->wander(s.now, s.bus.speed));
    setDriving(pilot_->decide(s));
    if (trace && time().frameCount % 60 == 0)
        log().info("autopilot: t " + fmt(s.now - levelStart_) + " " + where() + ", speed " + fmt(s.bus.speed) +
                   " target " + fmt(pilot_->driver().targetSpeed()) + " steer " + fmt(sent_.steer) + " throttle " +
                   fmt(sent_.throttle) + " brake " + fmt(sent_.brake) + " countdown " + fmt(countdownLeft()) + ", " +
                   pilot_->driving());
    // Judged after decide, which has just seen this frame's situation.
    if (pilot_->stuck()) finish(Outcome::Lost, "stuck, " + where());
}

// ---- a demo ---------------------------------------------------------------------------------

void Autopilot::nextTarget(bool won) {
    const int m = result_.mode, lv = result_.level;
    // Marks the level as being left only when the tap was accepted; otherwise the caller can still
    // try another way out.
    auto leave = [&](const char* op) {
        if (!tapOp(op)) return false;
        leaving_ = true;  // until the next scene's level manager is up
        return true;
    };
    // A level that was not won gets one more try. If that fails too, or the restart button cannot
    // be pressed, the demo moves on.
    if (!won && retries_ < 1) {
        ++retries_;
        if (leave(m == Parking ? "clickRestare" : "Restart")) return;
    }
    retries_ = 0;
    // Only a win leads to the next level: career level 3 won goes to level 4, but lost twice it
    // goes to parking level 1, as does winning career level 10.
    bool more = won && ((m == Career && lv < kCareerLevels) || (m == Parking && lv < kParkingLevels));
    if (more) {
        mode = m;
        level = lv + 1;
        // When the next button cannot be pressed, the code below replaces this target with the
        // first level of the next mode.
        if (leave(m == Career ? "orignalNext" : "clickNext")) return;
    }
    // On to the next mode, through the menu.
    if (m == FreeRide) {
        demoDone_ = true;
        phase_ = Phase::Done;
        return;
    }
    mode = m == Career ? Parking : FreeRide;
    level = 1;
    // The new target is set before the tap, so the menu finds it when it opens. With no way home
    // the demo ends here.
    if (!leave(m == Parking ? "clickHome" : "home")) {
        demoDone_ = true;
        phase_ = Phase::Done;
    }
}

}  // namespace pv
