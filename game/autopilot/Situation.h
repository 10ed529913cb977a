#pragma once
// What the autopilot knows of a level in one frame, looked up once before it decides: the bus and
// its steering, the vehicle it chases (a thief to ram, a runaway to touch), the vehicles it
// escorts, whether rivals are racing it, and everything that moves and must not be driven into.
// `Sight` answers the ray questions a driver asks on the way (is the way to this point clear,
// how far is the nearest thing ahead). Nothing here changes the game.
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "game/autopilot/AutopilotTuning.h"
#include "game/autopilot/RouteDriver.h"

namespace pv {

class BusController;
class PhysicsSystem;
class RigidBody;

// Every active, enabled component of type T in the active scene, in scene order.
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

// A vehicle the bus goes after: one with a strength bar (EnemyCatch) is rammed until the bar is
// gone, a runaway the arrow points at (a moving "StartPoint") is touched.
struct Prey {
    SceneObject* object = nullptr;
    bool rammed = false;        // it carries EnemyCatch
    bool hasBar = false;        // and that has its strength bar
    float strength = 1;         // the bar's fill; 1 without one
    float speed = 0;            // m/s its waypoint follower drives at
    Vector3 at;                 // where it is
    Vector2 position, heading;  // on the ground; the heading as its forward axis falls on it
};

// The bus's steering and top speed as its controller has them, for the bend limits.
struct BusLimits {
    float steerAtRest = 31, steerAtSpeed = 12, steerFadeKmh = 50;
    float topSpeedKmh = 70;
};

// The rays a driver looks with, from the bus's bumpers.
class Sight {
  public:
    Sight() = default;
    Sight(PhysicsSystem* physics, SceneObject* bus, const AutopilotTuning::Body& body);
    // A bus-wide band of rays from the front bumper to `point`: nothing solid but `target`
    // itself (and traffic and people, which are given way to) in between.
    bool clearWay(Vector3 point, SceneObject* target) const;
    // The nearest traffic car, person (or, unless chasing, computer-driven vehicle) straight
    // ahead of the end that leads in `direction`; infinity when none.
    float obstacleAhead(Vector2 direction, bool chasing) const;

  private:
    PhysicsSystem* physics_ = nullptr;
    SceneObject* bus_ = nullptr;
    RigidBody* body_ = nullptr;
    AutopilotTuning::Body tuning_;
};

struct Situation {
    double now = 0;  // game time
    float dt = 0;
    int mode = 1;  // the level's "Mode"
    SceneObject* busObject = nullptr;
    BusState bus;
    BusLimits limits;
    bool canDrive = true;  // the bus is not frozen (kinematic)
    std::optional<Prey> prey;
    bool escorting = false;         // a distance rule is armed
    std::vector<Vector2> escorted;  // where the vehicles it watches are
    bool rivalsOnTheMove = false;   // vehicles of the level ("Enemy") driving their routes
    std::vector<Mover> movers;      // traffic, people and the level's vehicles, the prey left out
    Sight sight;

    bool parking() const;
    // Rivals racing the bus: on the move, and neither chased nor escorted.
    bool racing() const { return !prey && !escorting && rivalsOnTheMove; }

    static Situation look(Engine& engine, SceneObject& bus, BusController& controller, int mode,
                          const AutopilotTuning& tuning);
};

}  // namespace pv
