#pragma once
// A good test driver for the career levels: it drives the active bus with the keyboard keys the
// on-screen driving controls read ("up", "down", "left", "right"), as a player at a desktop would,
// along a path of points on the ground. Steering follows a point a little ahead on the path;
// speed slows for corners ahead, for a stop at the path's end and for anything solid in front of
// the bus (traffic), and the brake is let go near a standstill so that it never starts reversing.
//
// It records every key change with the frame it happened on, so a run can be written out as a
// headless script that plays the same keys back.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Input.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/BusControls.h"

namespace pv::test {

class CareerDriver {
  public:
    float cruise = 13.0f;      // m/s on a straight road (about 47 km/h)
    float turnRadius = 16.0f;  // m, the arc a corner is rounded into (full lock turns at 11.6 m)
    float lateralGrip = 2.4f;  // m/s² of sideways pull wanted in a turn
    float brakeDecel = 2.5f;   // m/s² planned when slowing down
    float lookAhead = 4.0f;    // m along the path to the steering point, plus 0.3 s of travel
    bool stopAtEnd = true;
    mutable std::string lastObstacle;  // what the last look ahead saw (traces)
    bool watchTraffic = true;
    bool oneChangePerFrame = false;

    explicit CareerDriver(Engine& engine) : engine_(engine) {}

    // The points of a route; each corner is rounded into an arc of `turnRadius` (less where the
    // legs are short), and the speed through each arc is what its radius allows.
    void setPath(const std::vector<Vector2>& points) {
        path_.clear();
        limit_.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            if (i == 0 || i + 1 == points.size()) {
                add(points[i], 1e9f);
                continue;
            }
            Vector2 a = points[i - 1], c = points[i], b = points[i + 1];
            float turn = std::fabs(angleBetween(c - a, b - c)) * Mathf::Deg2Rad;
            if (turn < 0.15f) {
                add(c, 1e9f);
                continue;
            }
            float half = std::tan(turn / 2);
            float t = std::min(turnRadius * half,
                               0.45f * std::min(Vector2::distance(a, c), Vector2::distance(c, b)));
            float radius = t / half;
            Vector2 in = unit(c - a), out = unit(b - c);
            Vector2 p0 = c - in * t, p1 = c + out * t;
            // A quadratic curve through the corner, close enough to the arc for a test driver.
            int steps = std::max(3, int(radius * turn / 1.5f));
            // The bus steers less the faster it goes: the speed at which full lock still turns
            // this tightly (15 % in hand), and no more sideways pull than `lateralGrip`.
            float lock = std::atan(7.0f / radius) * Mathf::Rad2Deg;
            float steerable = std::max(2.5f, (31.0f - lock) / 19.0f * 50.0f / 3.6f * 0.85f);
            float v = std::min(std::sqrt(lateralGrip * radius), steerable);
            for (int k = 0; k <= steps; ++k) {
                float u = float(k) / float(steps);
                add(p0 * ((1 - u) * (1 - u)) + c * (2 * u * (1 - u)) + p1 * (u * u), v);
            }
        }
        along_.assign(path_.size(), 0);
        for (size_t i = 1; i < path_.size(); ++i)
            along_[i] = along_[i - 1] + Vector2::distance(path_[i - 1], path_[i]);
        s_ = 0;
    }
    // Continues the path from the point nearest the bus (after a detour).
    void relocate() { s_ = project(busXZ(), 0, along_.empty() ? 0 : along_.back()); }
    float remaining() const { return along_.empty() ? 0 : along_.back() - s_; }

    BusController& bus() const {
        SceneObject* b = engine_.findWithTag("Player");
        return *b->getComponent<BusController>();
    }
    Vector2 busXZ() const { return flat(bus().transform().position()); }

    // Sets this frame's keys to follow the path; `speedCap` limits the wanted speed.
    void follow(float speedCap = 1e9f) {
        if (path_.size() < 2) return stop();
        Vector2 at = busXZ();
        s_ = project(at, std::max(0.0f, s_ - 2), s_ + 25);
        float v = std::max(0.0f, bus().forwardSpeed());
        Vector2 target = pointAt(s_ + lookAhead + 0.3f * v);
        float want = std::min(cruise, speedCap);
        // Corners ahead, within braking distance.
        for (size_t i = 0; i < path_.size(); ++i) {
            float d = along_[i] - s_;
            if (d < -2 || d > 90 || limit_[i] > 1e8f) continue;
            want = std::min(want, std::sqrt(limit_[i] * limit_[i] + 2 * brakeDecel * std::max(0.0f, d - 2)));
        }
        if (stopAtEnd) want = std::min(want, std::sqrt(2 * brakeDecel * std::max(0.0f, remaining() - 1)));
        if (watchTraffic) want = std::min(want, clearSpeed());
        steerToward(target);
        speedTo(want);
    }

    // Drives at a point (a vehicle to ram or catch) at up to `speed`.
    void chase(Vector2 target, float speed) {
        steerToward(target);
        speedTo(speed);
    }

    // Steers toward a point: pure pursuit from the rear axle.
    void steerToward(Vector2 target) {
        BusController& b = bus();
        Vector2 at = busXZ();
        Vector2 fwd = unit(flat(b.transform().forward()));
        Vector2 rear = at - fwd * 3.4f;
        Vector2 to = target - rear;
        float dist = std::max(2.0f, to.magnitude());
        float alpha = angleBetween(fwd, to) * Mathf::Deg2Rad;
        float delta = std::atan(2 * 7.0f * std::sin(alpha) / dist) * Mathf::Rad2Deg;
        steerTo(Mathf::clamp(delta / std::max(1.0f, b.currentMaxSteerAngle()), -1.0f, 1.0f));
    }

    void steerTo(float wanted) {
        float now = controls() ? controls()->busInput().steer : 0;
        set("right", now < wanted - 0.04f);
        set("left", now > wanted + 0.04f);
    }

    // Throttle and brake toward a forward speed; never the brake near a standstill.
    void speedTo(float wanted) {
        float v = bus().forwardSpeed();
        set("up", v < wanted - 0.3f);
        set("down", v > wanted + 1.0f && v > 0.6f);
    }

    void stop() {
        set("up", false);
        float v = bus().forwardSpeed();
        set("down", v > 0.6f);
        set("left", false);
        set("right", false);
    }
    void releaseAll() {
        for (const char* k : {"up", "down", "left", "right"}) set(k, false);
    }

    // The fastest speed that still stops short of something solid ahead of the bus.
    float clearSpeed() const {
        BusController& b = bus();
        auto* physics = engine_.system<PhysicsSystem>();
        if (!physics) return 1e9f;
        const Transform& t = b.transform();
        float best = 1e9f;
        for (float side : {-0.9f, 0.0f, 0.9f}) {
            Vector3 from = t.transformPoint({side, 1.0f, 6.3f});
            RaycastHit hit;
            // Only what moves counts (traffic, people): a turn points the bus at buildings for a while.
            if (physics->raycast(from, t.forward(), 30.0f, hit, PhysicsSystem::DefaultRaycastLayers,
                                 b.body()) &&
                hit.collider && hit.collider->attachedRigidbody()) {
                float room = std::max(0.0f, hit.distance - 3.0f);
                if (hit.collider) lastObstacle = hit.collider->gameObject().path();
                best = std::min(best, std::sqrt(2 * 3.5f * room));
            }
        }
        return best;
    }

    // Key changes so far, as (frame, key, down).
    struct KeyEvent {
        int64_t frame;
        std::string key;
        bool down;
    };
    const std::vector<KeyEvent>& keyLog() const { return log_; }
    // The keys as headless script lines ("key up down", "frames N"), from `fromFrame` on.
    std::string script(int64_t fromFrame, int64_t toFrame) const {
        std::string out;
        int64_t at = fromFrame;
        for (const KeyEvent& e : log_) {
            if (e.frame < fromFrame) continue;
            if (e.frame > at) out += "frames " + std::to_string(e.frame - at) + "\n";
            out += "key " + e.key + (e.down ? " down\n" : " up\n");
            // A key command runs one frame: a second key of the same frame comes one frame late
            // and the gap to the next change is one frame shorter.
            at = std::max(at, e.frame) + 1;
        }
        if (toFrame > at) out += "frames " + std::to_string(toFrame - at) + "\n";
        return out;
    }
    bool held(const std::string& key) const {
        auto it = held_.find(key);
        return it != held_.end() && it->second;
    }

  private:
    BusControls* controls() const { return engine_.findComponent<BusControls>(); }
    void set(const std::string& key, bool down) {
        if (held(key) == down) return;
        // One change a frame, so that a recording plays back frame for frame as a script (each
        // key command there runs a frame of its own); the others wait for the next frame.
        int64_t frame = engine_.time().frameCount;
        if (oneChangePerFrame && !log_.empty() && log_.back().frame == frame) return;
        held_[key] = down;
        if (down)
            engine_.input().keyDown(key);
        else
            engine_.input().keyUp(key);
        log_.push_back({frame, key, down});
    }
    static Vector2 flat(Vector3 v) { return {v.x, v.z}; }
    static Vector2 unit(Vector2 v) {
        float m = v.magnitude();
        return m > 1e-6f ? v / m : Vector2(0, 1);
    }
    // Signed angle from a to b in degrees, positive turning right (toward +x from +z).
    static float angleBetween(Vector2 a, Vector2 b) {
        float d = std::atan2(b.x, b.y) - std::atan2(a.x, a.y);
        while (d > Mathf::PI) d -= 2 * Mathf::PI;
        while (d < -Mathf::PI) d += 2 * Mathf::PI;
        return d * Mathf::Rad2Deg;
    }
    void add(Vector2 p, float limit) {
        if (!path_.empty() && Vector2::distance(path_.back(), p) < 0.05f) return;
        path_.push_back(p);
        limit_.push_back(limit);
    }
    Vector2 pointAt(float s) const {
        if (s <= 0) return path_.front();
        for (size_t i = 1; i < path_.size(); ++i)
            if (s <= along_[i]) {
                float k = (s - along_[i - 1]) / std::max(1e-4f, along_[i] - along_[i - 1]);
                return path_[i - 1] + (path_[i] - path_[i - 1]) * k;
            }
        Vector2 dir = unit(path_.back() - path_[path_.size() - 2]);
        return path_.back() + dir * (s - along_.back());
    }
    // Distance along the path of the point nearest `p`, searched within [from, to].
    float project(Vector2 p, float from, float to) const {
        float best = from, bestD = 1e30f;
        for (size_t i = 1; i < path_.size(); ++i) {
            if (along_[i] < from || along_[i - 1] > to) continue;
            Vector2 a = path_[i - 1], b = path_[i], ab = b - a;
            float len2 = std::max(1e-6f, Vector2::dot(ab, ab));
            float k = Mathf::clamp01(Vector2::dot(p - a, ab) / len2);
            Vector2 q = a + ab * k;
            float d = Vector2::distance(p, q);
            float s = along_[i - 1] + k * std::sqrt(len2);
            if (d < bestD && s >= from - 1e-3f) best = s, bestD = d;
        }
        return best;
    }

    Engine& engine_;
    std::vector<Vector2> path_;
    std::vector<float> along_;
    std::vector<float> limit_;  // speed limit at each point, m/s
    float s_ = 0;
    std::map<std::string, bool> held_;
    std::vector<KeyEvent> log_;
};

}  // namespace pv::test
