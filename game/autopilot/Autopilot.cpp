#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/autopilot/ContactWatch.h"
#include "game/autopilot/Finger.h"
#include "game/career/CountdownScript.h"
#include "game/career/EnemyCatch.h"
#include "game/career/FireFighter.h"
#include "game/career/GameManager.h"
#include "game/career/Level9.h"
#include "game/career/WaterCannon.h"
#include "game/career/distanceFail.h"
#include "game/career/level12.h"
#include "game/core/RouteHint.h"
#include "game/core/Scenes.h"
#include "game/freeride/FreeRideManager.h"
#include "game/menu/gui.h"
#include "game/parking/Gamemanager.h"
#include "packages/ads/AdNetworks.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/Wheel.h"
#include "packages/waypoints/WaypointFollower.h"

namespace pv {

PV_COMPONENT(Autopilot) {
    t.field("mode", &Autopilot::mode)
        .field("level", &Autopilot::level)
        .field("demo", &Autopilot::demo)
        .field("freeRideSeconds", &Autopilot::freeRideSeconds)
        .field("giveUpSeconds", &Autopilot::giveUpSeconds)
        .field("stuckSeconds", &Autopilot::stuckSeconds)
        .field("trace", &Autopilot::trace);
}

namespace {

constexpr int kCareerLevels = 10;
constexpr int kParkingLevels = 40;
constexpr int kSettleFrames = 20;     // frames after a tap before the next one (panels change)
constexpr int kMenuPatience = 900;    // frames the menu may stay without progress
constexpr int kWaitPatience = 3600;   // frames with neither the menu nor a level
constexpr float kBusFront = 6.3f;     // m from the bus's origin to its front bumper
constexpr float kCornerRadius = 16.0f; // m: corners of a route hint become arcs this wide (full lock is ~11 m)

bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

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
    return engine.findComponent<RouteHint>();
}

template <class T>
std::vector<T*> allActive(Engine& engine) {
    std::vector<T*> out;
    if (Scene* s = engine.activeScene())
        for (SceneObject* root : s->roots())
            if (root && root->activeInHierarchy())
                for (T* c : root->getComponentsInChildren<T>(false))
                    if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

}  // namespace

const char* Autopilot::modeName(int m) {
    return m == Career ? "career" : (m == Parking ? "parking" : (m == FreeRide ? "freeride" : "unknown"));
}

int Autopilot::modeFromName(const std::string& name) {
    if (name == "career") return Career;
    if (name == "parking") return Parking;
    if (name == "freeride") return FreeRide;
    return 0;
}

Autopilot* Autopilot::find(Engine& engine) {
    for (SceneObject* root : engine.persistentScene().roots())
        if (root)
            if (auto* a = root->getComponent<Autopilot>()) return a;
    return nullptr;
}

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
    if (onInput) onInput(e);
    e.applyTo(input());
}

void Autopilot::setDriving(const DriveInputs& in) {
    auto axis = [&](const char* name, float now, float before) {
        if (!sentAny_ || now != before) send(AutopilotInput::axis(name, now));
    };
    axis("throttle", in.throttle, sent_.throttle);
    axis("brake", in.brake, sent_.brake);
    axis("steer", in.steer, sent_.steer);
    if (!sentAny_ ? in.handbrake : in.handbrake != sent_.handbrake) send(AutopilotInput::key("space", in.handbrake));
    sent_ = in;
    sentAny_ = true;
}

void Autopilot::letGo() {
    if (finger_) finger_->releaseAll();
    if (sentAny_) setDriving(DriveInputs{});
}

// ---- lifecycle ------------------------------------------------------------------------------

void Autopilot::onStart() {
    finger_ = std::make_unique<Finger>(engine(), [this](const AutopilotInput& e) { send(e); });
    result_.mode = mode;
    result_.level = level;
}

void Autopilot::onDisable() { letGo(); }

void Autopilot::onDestroy() { finger_.reset(); }

void Autopilot::lateUpdate() {
    if (!finger_) onStart();
    finger_->update();
    if (phase_ == Phase::Done) return;
    if (gui* g = firstActive(gui::instance)) {
        (void)g;
        if (phase_ != Phase::Menu) {
            phase_ = Phase::Menu;
            waitingSince_ = time().frameCount;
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
        skipMissingMenu();
        // Boot, the loading bar and a scene load take seconds, not a minute.
        if (phase_ == Phase::Waiting && time().frameCount - waitingSince_ > kWaitPatience)
            couldNotRun("no menu and no level came up (scene \"" + engine().scenes().activeSceneName() +
                        "\" is showing; see the log above)");
        return;
    }
    phase_ = Phase::Level;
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
    letGo();
    result_.outcome = o;
    result_.reason = reason;
    result_.seconds = std::max(0.0, time().time - levelStart_);
    if (o != Outcome::CouldNotRun) result_.countdownLeft = countdownLeft();
    if (o == Outcome::CouldNotRun) result_.seconds = 0;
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
    if (scenes.indexOf(Scenes::MainMenu) >= 0 || !scenes.pendingScene().empty()) return;
    if (time().frameCount - waitingSince_ < 30) return;
    const char* scene = Scenes::forMode(mode);
    if (!scene || scenes.indexOf(scene) < 0)
        return couldNotRun(std::string("this build has neither the menu nor the ") + modeName(mode) + " scene");
    if (scenes.activeSceneName() == scene) return;
    store().SetInt("Mode", mode);
    if (mode == Career) store().SetInt("Level", level);
    if (mode == Parking) store().SetInt("Parking", level);
    log().info(std::string("autopilot: no menu in this build; starting ") + scene + " directly");
    scenes.loadScene(scene);
    waitingSince_ = time().frameCount;
}

bool Autopilot::tapOp(const std::string& op, int arg) {
    Button* b = finger_->buttonCalling(op, arg);
    if (!b) {
        lastMenuProblem_ = "no button to press for " + op;
        return false;
    }
    std::string why;
    if (!finger_->tap(b->gameObject(), why)) {
        closePopupOver(b->gameObject(), why);
        lastMenuProblem_ = why;
        return false;
    }
    nextActionFrame_ = time().frameCount + kSettleFrames;
    waitingSince_ = time().frameCount;
    return true;
}

bool Autopilot::closePopupOver(SceneObject& target, std::string& why) {
    if (!finger_->closePopupOver(target, why)) return false;
    log().info("autopilot: " + why);
    nextActionFrame_ = time().frameCount + kSettleFrames;
    waitingSince_ = time().frameCount;
    return true;
}

void Autopilot::heldUpdate() {
    // A full-screen ad holds the game: close it once its close button is up, as a person would.
    // A rewarded ad runs to its end (closing it early forfeits the reward), and one that ends by
    // itself (headless runs, where recordings replay) is left to end.
    if (!finger_) return;
    finger_->update();
    AdNetworks* ads = AdNetworks::of(engine());
    const FullScreenAd* ad = ads ? ads->screen().current() : nullptr;
    if (!ad || ad->rewarded || ad->autoClose || !ads->screen().closable() || closingAd_ == ads->screen().shownCount())
        return;
    AdScreen::Rect r = ads->screen().closeButton(engine().screenWidth(), engine().screenHeight());
    finger_->tapAt({r.x + r.w / 2, r.y + r.h / 2});
    closingAd_ = ads->screen().shownCount();
    log().info("autopilot: closed the full-screen ad (" + ad->title + ")");
}

void Autopilot::menu() {
    gui& g = *gui::instance;
    if (demoDone_ || finger_->busy() || time().frameCount < nextActionFrame_) return;
    if (result_.outcome != Outcome::Playing && demo) {
        // Back in the menu after a level of a demo: the next target was chosen already.
        result_ = Result{};
    }
    result_.mode = mode;
    result_.level = level;
    if (time().frameCount - waitingSince_ > kMenuPatience)
        return couldNotRun("the menu did not get on: " + (lastMenuProblem_.empty() ? "nothing to press" : lastMenuProblem_));
    if (shown(g.Loading_Bar)) {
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
            closePopupOver(o, why);
            lastMenuProblem_ = why;
        }
    };
    if (shown(g.NotEnoughPanel)) {
        return couldNotRun(std::string("not enough cash to buy the ") + modeName(mode) + " mode (Cash " +
                           std::to_string(cash) + ", it costs 500)");
    }
    if (shown(g.PrivacyPanel)) {
        if (g.privacytogle && !g.privacytogle->isOn()) tapObject(g.privacytogle->gameObject());
        else if (g.Privacybtn) tapObject(g.Privacybtn->gameObject());
        return;
    }
    if (mode == Career && shown(g.level_Panel)) {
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
        if (cash < 500)
            return couldNotRun(std::string("the ") + modeName(mode) + " mode is not bought and Cash is " +
                               std::to_string(cash) + " (it costs 500)");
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
        if (!tapOp("OnGarrage") && !finger_->busy()) tapOp("next");
        return;
    }
    if (lastMenuProblem_.empty()) lastMenuProblem_ = "no menu panel is shown";
}

// ---- a level ----------------------------------------------------------------------------------

void Autopilot::newAttempt() {
    leaving_ = false;
    Result r;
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
    lastProgressTime_ = time().time;
    bestRemaining_ = 1e30f;
    blockedSince_ = recoverUntil_ = backOffUntil_ = -1;
    recoveries_ = 0;
    ramPhase_ = 0;
    hint_.reset();
    driver_ = RouteDriver();
    carTries_ = 0;
    letGo();
}

double Autopilot::countdownLeft() const {
    if (result_.mode != Career) return -1;
    for (CountdownScript* c : allActive<CountdownScript>(const_cast<Engine&>(engine()))) {
        if (!c->img) continue;
        double frames = (1.0 - double(c->img->fillAmount())) * double(c->timer) / double(CountdownScript::kStepPerFrame);
        return std::max(0.0, frames / 60.0);
    }
    return -1;
}

std::string Autopilot::where() const {
    std::string out;
    if (SceneObject* bus = engine().findWithTag("Player")) {
        out = "bus at " + at(ground(bus->transform().position()));
        if (auto* w = bus->getComponent<ContactWatch>()) {
            if (!w->touching().empty()) out += " against " + w->touching().back();
            else if (!w->lastHit().empty()) out += ", last ran into " + w->lastHit() + " at " + fmt(w->lastHitTime() - levelStart_) + " s";
        }
    }
    if (!driver_.path().empty()) {
        float left = driver_.remaining();
        out += ", leg " + std::to_string(driver_.leg() + 1) + " of " + std::to_string(driver_.path().legs().size());
        if (std::isfinite(left)) out += ", " + fmt(left) + " m short of the route's end";
    } else {
        out += ", no route hint";
    }
    return out;
}

bool Autopilot::levelEnded() {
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
        if (seconds >= freeRideSeconds) {
            if (result_.coins > 0) finish(Outcome::Won, "");
            else finish(Outcome::Lost, "no coins taken, " + where());
            return true;
        }
    }
    return false;
}

void Autopilot::levelStep() {
    if (leaving_) return;
    if (result_.outcome != Outcome::Playing) {
        if (demo && !demoDone_ && time().frameCount >= nextActionFrame_ && !finger_->busy())
            nextTarget(result_.outcome == Outcome::Won);
        return;
    }
    if (levelEnded()) return;
    if (finger_->busy()) return;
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
    auto& gm = static_cast<GameManager&>(*manager_);
    if (shown(gm.Instruction_Panel)) {
        driving = false;
        if (shown(gm.FadeinScreen)) return;  // the fade-in lies over it
        tapOp("Instruction_Next");
        return;
    }
    // A cutscene with a skip button: skip it.
    if (!shown(gm.vico_Canvas) && finger_->buttonCalling("skip")) {
        driving = false;
        tapOp("skip");
        return;
    }
    if (fireFighting()) driving = false;
}

void Autopilot::parkingExtras(bool& driving) {
    auto& pm = static_cast<Gamemanager&>(*manager_);
    if (shown(pm.SkipPanel)) {
        driving = false;
        tapOp("SkipCameraAnim");
    }
}

bool Autopilot::fireFighting() {
    // At a fire the driving controls give way to the water jet's: their spray button tells.
    HoldButton* spray = finger_->holdCalling("Spray", 1);
    if (!spray) return false;
    setDriving(RouteDriver::pedals(BusState{}, 0, 0));
    WaterCannon* cannon = engine().findComponent<WaterCannon>();
    SceneObject* bus = engine().findWithTag("Player");
    // The burning fire nearest the bus (a fire of the level's scripts: FireFighter or level12).
    Transform* fire = nullptr;
    float best = 1e30f;
    auto consider = [&](Component& c) {
        if (!bus) return;
        float d = Vector3::distance(c.transform().position(), bus->transform().position());
        if (d < best) {
            best = d;
            fire = &c.transform();
        }
    };
    for (FireFighter* f : allActive<FireFighter>(engine()))
        if (!f->p || f->p->isEmitting()) consider(*f);
    for (level12* f : allActive<level12>(engine())) consider(*f);
    if (!cannon || !fire || !bus) return true;
    Vector3 from = cannon->transform().position();
    Vector3 to = fire->position() + Vector3{0, 3, 0};  // into the flames, not their foot
    float heading = bus->transform().eulerAngles().y;
    float wantYaw = Mathf::deltaAngle(heading, std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg);
    float yawErr = Mathf::deltaAngle(cannon->yaw, wantYaw);
    float flat = std::hypot(to.x - from.x, to.z - from.z);
    float wantPitch = Mathf::clamp(std::atan2(to.y - from.y, std::max(flat, 0.1f)) * Mathf::Rad2Deg, cannon->minPitch,
                                   cannon->maxPitch);
    float pitchErr = wantPitch - cannon->pitch;
    std::string why;
    auto holdOp = [&](const char* op, int arg, bool on) {
        if (HoldButton* h = finger_->holdCalling(op, arg)) finger_->hold(h->gameObject(), on, why);
    };
    holdOp("Turn", 1, yawErr > 1.5f);
    holdOp("Turn", -1, yawErr < -1.5f);
    holdOp("Tilt", 1, pitchErr > 1.5f);
    holdOp("Tilt", -1, pitchErr < -1.5f);
    holdOp("Spray", 1, std::fabs(yawErr) < 6);
    if (trace && time().frameCount % 60 == 0)
        log().info("autopilot: water jet yaw " + fmt(cannon->yaw) + " of " + fmt(wantYaw) + ", pitch " + fmt(cannon->pitch) +
                   " of " + fmt(wantPitch) + ", at " + fire->owner()->path());
    return true;
}

bool Autopilot::clearWay(SceneObject& bus, SceneObject& target) const {
    return clearWay(bus, target.transform().position(), &target);
}

bool Autopilot::clearWay(SceneObject& bus, Vector3 point, SceneObject* targetObject) const {
    // A bus-wide band of rays from the front bumper to the target: nothing solid but the target
    // itself (and traffic, which is given way to) in between.
    PhysicsSystem* phys = engine().system<PhysicsSystem>();
    if (!phys) return false;
    auto* body = bus.getComponent<RigidBody>();
    const Transform& t = bus.transform();
    Vector3 from = t.position() + t.forward() * kBusFront + Vector3::up() * 0.9f;
    Vector3 to = point + Vector3::up() * 0.9f;
    Vector3 d = to - from;
    d.y = 0;
    float len = d.magnitude();
    if (len < 1.0f) return true;
    d = d * (1.0f / len);
    Vector3 side = Vector3::cross(Vector3::up(), d).normalized();
    for (float off : {0.0f, -1.8f, 1.8f}) {
        RaycastHit hit;
        if (!phys->raycast(from + side * off, d, len, hit, PhysicsSystem::DefaultRaycastLayers, body)) continue;
        SceneObject* o = hit.gameObject();
        if (!o || (targetObject && (o == targetObject || o->transform().isChildOf(&targetObject->transform())))) continue;
        const std::string& tag = o->tag;
        if (tag == "Traffic" || tag == "Vehicle" || tag == "Man" || tag == "Ground") continue;
        return false;
    }
    return true;
}

float Autopilot::obstacleAhead(SceneObject& bus, Vector2 dir, bool chasing) const {
    PhysicsSystem* phys = engine().system<PhysicsSystem>();
    if (!phys) return RouteDriver::noObstacle;
    const Transform& t = bus.transform();
    auto* body = bus.getComponent<RigidBody>();
    Vector3 fwd = t.forward();
    Vector3 d{dir.x, 0, dir.y};
    bool backwards = Vector3::dot(fwd, d) < 0;
    Vector3 right = Vector3::cross(Vector3::up(), d).normalized();
    Vector3 base = t.position() + fwd * (backwards ? -kBusFront : kBusFront) + Vector3::up() * 0.9f;
    float nearest = RouteDriver::noObstacle;
    for (float side : {0.0f, -1.1f, 1.1f}) {
        RaycastHit hit;
        if (!phys->raycast(base + right * side, d, 30.0f, hit, PhysicsSystem::DefaultRaycastLayers, body)) continue;
        SceneObject* o = hit.gameObject();
        if (!o) continue;
        const std::string& tag = o->tag;
        bool moving = tag == "Traffic" || tag == "Vehicle" || tag == "Car" || tag == "Man" ||
                      (tag == "Enemy" && !chasing);
        if (moving) nearest = std::min(nearest, hit.distance);
    }
    return nearest;
}

std::vector<Mover> Autopilot::moversAround(SceneObject* prey) const {
    std::vector<Mover> out;
    auto add = [&](SceneObject& body, SceneObject& mover, float radius) {
        auto* wf = mover.getComponent<WaypointFollower>();
        float speed = wf && wf->isActiveAndEnabled() ? wf->speed : 0.0f;
        Vector2 f = ground(mover.transform().forward());
        float m = f.magnitude();
        out.push_back({ground(body.transform().position()), m > 0 ? f * (speed / m) : Vector2{}, radius});
    };
    for (SceneObject* v : engine().findAllWithTag("Vehicle")) add(*v, *v, 2.6f);
    for (SceneObject* e : engine().findAllWithTag("Enemy")) {
        if (e == prey || (prey && e->transform().isChildOf(&prey->transform()))) continue;
        SceneObject* owner = e;
        for (Transform* t = &e->transform(); t; t = t->parent())
            if (t->owner()->getComponent<WaypointFollower>()) {
                owner = t->owner();
                break;
            }
        add(*e, *owner, 2.6f);
    }
    for (SceneObject* man : engine().findAllWithTag("Man")) {
        Transform* parent = man->transform().parent();
        add(*man, parent ? *parent->owner() : *man, 0.7f);
    }
    return out;
}

void Autopilot::drive() {
    SceneObject* bus = engine().findWithTag("Player");
    BusController* ctl = bus ? bus->getComponent<BusController>() : nullptr;
    if (!ctl) return;
    if (!bus->getComponent<ContactWatch>()) bus->addComponent<ContactWatch>();
    // The route: the hint of the level being played; a new hint (a later stage) starts afresh.
    SceneObject* root = nullptr;
    try {
        if (auto* gm = dynamic_cast<GameManager*>(manager_.get())) root = gm->Levels[result_.level - 1].get();
        else if (auto* pm = dynamic_cast<Gamemanager*>(manager_.get())) root = pm->levelGameobj[result_.level - 1].get();
    } catch (const std::exception&) {
        root = nullptr;
    }
    RouteHint* hint = hintUnder(engine(), root);
    if (hint != hint_.get()) {
        hint_ = Ref<RouteHint>(hint);
        driver_ = hint ? RouteDriver(RoutePath(hint->worldPoints(), hint->reverse.vec(), result_.mode == FreeRide, kCornerRadius))
                       : RouteDriver();
        bestRemaining_ = 1e30f;
        lastProgressTime_ = time().time;
    }
    if (!hint) {
        setDriving(RouteDriver::pedals(BusState{}, 0, 0));
        if (time().time - levelStart_ > 5) finish(Outcome::CouldNotRun, "the level has no route hint, " + where());
        return;
    }
    const Transform& t = bus->transform();
    BusState s;
    s.position = ground(t.position());
    Vector2 f = ground(t.forward());
    s.forward = f.magnitude() > 1e-3f ? f * (1.0f / f.magnitude()) : Vector2{0, 1};
    s.speed = ctl->forwardSpeed();
    s.reversing = ctl->reversing();
    // The axles where the bus's own wheels are.
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (const Ref<Wheel>& w : ctl->wheels()) {
        if (!w) continue;
        float z = w->transform().localPosition().z;
        if (w->steered) front += z, ++nf;
        else rear += z, ++nr;
    }
    s.wheelBase = nf && nr ? front / float(nf) - rear / float(nr) : ctl->wheelBase;
    s.rearAxle = nr ? -rear / float(nr) : s.wheelBase * 0.5f;
    s.maxSteerDegrees = ctl->currentMaxSteerAngle();
    const double now = time().time;
    const float dt = time().deltaTime;
    if (trace && time().frameCount % 60 == 0)
        log().info("autopilot: t " + fmt(now - levelStart_) + " " + where() + ", speed " + fmt(s.speed) + " target " +
                   fmt(driver_.targetSpeed()) + " steer " + fmt(sent_.steer) + " throttle " + fmt(sent_.throttle) +
                   " brake " + fmt(sent_.brake) + " countdown " + fmt(countdownLeft()) + (chased_ ? " chasing" : ""));

    // A chase: ram a fleeing vehicle (its strength bar drops a step a hit) once it is on the
    // move, backing off after each hit; or catch a runaway that the arrow points at by touching it.
    SceneObject* preyObject = nullptr;
    EnemyCatch* prey = nullptr;
    for (EnemyCatch* e : allActive<EnemyCatch>(engine())) {
        auto* wf = e->gameObject().getComponent<WaypointFollower>();
        if (wf && wf->isActiveAndEnabled()) prey = e, preyObject = &e->gameObject();
    }
    if (!preyObject)
        for (SceneObject* o : engine().findAllWithTag("StartPoint"))
            if (auto* wf = o->getComponent<WaypointFollower>(); wf && wf->isActiveAndEnabled()) preyObject = o;
    if (preyObject) {
        chased_ = true;
        Vector2 p = ground(preyObject->transform().position());
        float fill = prey && prey->imge ? prey->imge->fillAmount() : 1.0f;
        auto* preyFollower = preyObject->getComponent<WaypointFollower>();
        const float preySpeed = preyFollower ? preyFollower->speed : 0.0f;
        if (ramPhase_ == 0 && prey && prey->imge && fill < ramUntil_ - 1e-4) {
            ramPhase_ = 1;  // just hit it: drop back a little so that the next ram is a new hit
            recoverUntil_ = now + 0.3;
        }
        ramUntil_ = fill;
        if (ramPhase_ == 1) {
            if (now > recoverUntil_) ramPhase_ = 0;
            setDriving(RouteDriver::pedals(s, std::max(0.5f, preySpeed - 1.0f), RouteDriver::steerToward(s, p)));
            return;
        }
        if (ramPhase_ == 2) {  // pressed against something else: back away first
            if (now > recoverUntil_) ramPhase_ = 0;
            setDriving(RouteDriver::pedals(s, -2.0f, 0));
            return;
        }
        Vector2 toPrey = p - s.position;
        float dist = toPrey.magnitude();
        // Straight at it only when it is close and ahead; otherwise along the route, which keeps
        // to the roads it flees on.
        if (dist < 90 && Vector2::dot(toPrey, s.forward) > 0.7f * dist && clearWay(*bus, *preyObject)) {
            direct_ = true;
            // Aim at its tail (a ram) or a little ahead of it (a runaway to touch), giving way to
            // traffic on the way there.
            Vector2 f = ground(preyObject->transform().forward());
            Vector2 aim = p + f * (prey ? -2.0f : 1.5f);
            // A ram at a few m/s more than it goes: hard enough to count, soft enough to stay close.
            float speed = prey ? std::min(15.0f, preySpeed + 5.0f) : 17.0f;
            // Slow enough to follow it round the bend it is taking, unless it is within reach.
            if (dist > 25) speed = std::min(speed, driver_.speedHere(s) + 1.0f);
            std::vector<Mover> others = moversAround(preyObject);
            float free = driver_.clearanceToward(s, aim - s.position, others, 35.0f);
            if (std::isfinite(free) && free < dist) {
                // Something slower in the way: pass it on whichever side is clear, a lane over.
                Vector2 across{toPrey.y / dist, -toPrey.x / dist};
                for (float side : {-5.5f, 5.5f}) {
                    Vector2 passAim = aim + across * side;
                    Vector3 at{passAim.x, preyObject->transform().position().y, passAim.y};
                    float passFree = driver_.clearanceToward(s, passAim - s.position, others, 35.0f);
                    if ((!std::isfinite(passFree) || passFree > free + 8.0f) && clearWay(*bus, at, preyObject)) {
                        aim = passAim;
                        free = passFree;
                        break;
                    }
                }
            }
            if (std::isfinite(free))
                speed = std::min(speed, std::sqrt(2.0f * 3.0f * std::max(0.0f, free - driver_.tuning.stopMargin)));
            setDriving(driver_.pursue(s, aim, speed));
            bool pressing = sent_.throttle > 0.5f && std::fabs(s.speed) < 0.3f;
            if (!pressing) blockedSince_ = -1;
            else if (blockedSince_ < 0) blockedSince_ = now;
            else if (now - blockedSince_ > 1.5) {
                ramPhase_ = 2;
                recoverUntil_ = now + 1.5;
                blockedSince_ = -1;
            }
            return;
        }
    } else if (chased_) {
        chased_ = false;
    }
    if (direct_) {
        // Back onto the route from wherever the direct chase ended.
        direct_ = false;
        driver_.relocate();
    }
    prey = preyObject ? prey : nullptr;
    // A race: vehicles of the level on the move that are neither chased nor escorted.
    bool race = !preyObject && allActive<distanceFail>(engine()).empty();
    if (race) {
        race = false;
        for (SceneObject* e : engine().findAllWithTag("Enemy"))
            if (auto* wf = e->getComponent<WaypointFollower>(); wf && wf->isActiveAndEnabled() && wf->speed > 0) race = true;
    }
    driver_.tuning.stopAtEnd = !race;

    // Escort: keep within reach of the escorted vehicle the distance rule watches.
    float cap = RouteDriver::noObstacle;
    for (distanceFail* d : allActive<distanceFail>(engine())) {
        if (!d->object2) continue;
        Vector2 other = ground(d->object2->transform().position());
        Vector2 toOther = other - s.position;
        float dist = toOther.magnitude();
        bool ahead = Vector2::dot(toOther, s.forward) > 0;
        if (ahead) cap = std::min(cap, std::max(0.0f, (dist - 14.0f) * 0.6f));
        else if (dist > 30) cap = 0;
    }

    // Recovery from being stuck: back off a little, then try again.
    if (recoverUntil_ > now && !preyObject) {
        setDriving(RouteDriver::pedals(s, driver_.path().legs()[driver_.leg()].reverse ? 2.0f : -2.0f, 0));
        return;
    }
    Vector2 dir = s.forward;
    if (!driver_.path().empty() && !driver_.finished()) {
        const RouteLeg& leg = driver_.path().legs()[driver_.leg()];
        Vector2 aim = leg.at(driver_.along() + 8.0f) - s.position;
        if (aim.magnitude() > 0.5f) dir = aim * (1.0f / aim.magnitude());
        if (leg.reverse) dir = -s.forward;
    }
    BendLimits& bends = driver_.tuning.bends;
    bends.wheelBase = ctl->wheelBase;
    bends.steerAtRest = ctl->steerAngle;
    bends.steerAtSpeed = ctl->highSpeedSteerAngle;
    bends.steerFadeKmh = ctl->highSpeedSteerAngleAtSpeed;
    bends.wheelBase = s.wheelBase;
    // A player leans on the tyres in a chase or a race; elsewhere a bus is driven gently.
    bends.lateralAccel = preyObject || race ? 3.5f : 2.2f;
    // Parking is about precision: slow, like the careful player; the career about the clock.
    bends.maxSpeed = std::min(result_.mode == Parking ? 3.0f : (race ? 20.0f : (preyObject ? 15.0f : 13.0f)),
                              ctl->maxSpeed / 3.6f * 0.95f);
    if (preyObject) driver_.tuning.stopAtEnd = false;  // where it flees to, at speed
    driver_.tuning.reverseSpeed = result_.mode == Parking ? 1.5f : 2.2f;

    // What is in the way: straight ahead by ray, and traffic in or coming into the lane ahead.
    std::vector<Mover> movers = moversAround(preyObject);
    int who = -1;
    float obstacle = std::min(obstacleAhead(*bus, dir, preyObject != nullptr), driver_.clearance(s, movers, 40.0f, &who));
    // A car that waits for the bus while the bus waits for it: back off so that it sees a clear road.
    bool waiting = std::isfinite(obstacle) && obstacle < 12 && std::fabs(s.speed) < 0.3f;
    if (!waiting) blockedSince_ = -1;
    else if (blockedSince_ < 0) blockedSince_ = now;
    bool standing = who < 0 || movers[size_t(who)].velocity.magnitude() < 0.2f;
    if (waiting && standing && now - blockedSince_ > 3) {
        blockedSince_ = -1;
        backOffUntil_ = now + 2.5;
    }
    if (backOffUntil_ > now) {
        bool back = !driver_.path().empty() && driver_.path().legs()[driver_.leg()].reverse;
        setDriving(RouteDriver::pedals(s, back ? 1.5f : -1.5f, 0));
        lastProgressTime_ = now;
        return;
    }
    DriveInputs in = driver_.drive(s, dt, obstacle, cap);
    setDriving(in);

    // Progress: the route must get shorter while the bus may drive.
    float left = driver_.remaining();
    bool canDrive = !(bus->getComponent<RigidBody>() && bus->getComponent<RigidBody>()->isKinematic());
    if (!std::isfinite(left)) left = -driver_.along();  // a loop: progress is the distance driven
    if (left < bestRemaining_ - 1.0f || !canDrive || driver_.targetSpeed() < 0.5f || driver_.finished()) {
        if (left < bestRemaining_) bestRemaining_ = left;
        lastProgressTime_ = now;
    } else if (now - lastProgressTime_ > stuckSeconds / 3 && recoveries_ < 3) {
        ++recoveries_;
        recoverUntil_ = now + 2.0;
        lastProgressTime_ = now;
    } else if (now - lastProgressTime_ > stuckSeconds / 3) {
        finish(Outcome::Lost, "stuck, " + where());
    }
}

// ---- a demo ---------------------------------------------------------------------------------

void Autopilot::nextTarget(bool won) {
    const int m = result_.mode, lv = result_.level;
    auto leave = [&](const char* op) {
        if (!tapOp(op)) return false;
        leaving_ = true;  // until the next scene's level manager is up
        return true;
    };
    if (!won && retries_ < 1) {
        if (leave(m == Parking ? "clickRestare" : "Restart")) {
            ++retries_;
            return;
        }
        if (finger_->busy()) return;  // a popup over the panel was closed first
    }
    retries_ = 0;
    bool more = won && ((m == Career && lv < kCareerLevels) || (m == Parking && lv < kParkingLevels));
    if (more) {
        mode = m;
        level = lv + 1;
        if (leave(m == Career ? "orignalNext" : "clickNext")) return;
        if (finger_->busy()) return;
    }
    // On to the next mode, through the menu.
    if (m == FreeRide) {
        demoDone_ = true;
        phase_ = Phase::Done;
        return;
    }
    mode = m == Career ? Parking : FreeRide;
    level = 1;
    if (!leave(m == Parking ? "clickHome" : "home") && !finger_->busy()) {
        demoDone_ = true;
        phase_ = Phase::Done;
    }
}

}  // namespace pv
