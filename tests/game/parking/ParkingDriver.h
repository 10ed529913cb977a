#pragma once
// A careful test driver: follows a level's RouteHint with the active bus through the driving
// controls' gamepad axes ("steer", "throttle", "brake"), as a player with a gamepad would. It drives
// slowly, comes to a full stop before changing direction and holds the brake at a standstill to
// reverse, as the bus's controller expects. Steering is pure pursuit from the rear axle (the axle
// that does not steer, so the one whose path a bus can follow exactly), forward or backward.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "game/core/RouteHint.h"
#include "packages/vehicle/BusController.h"

namespace pv::test {

class ParkingDriver {
public:
    static constexpr float kRearAxle = 3.4f;  // behind the bus's origin
    static constexpr float kWheelBase = 7.0f;

    ParkingDriver(Engine& engine, const RouteHint& hint, BusController& bus) : engine_(engine), bus_(bus) {
        std::vector<Vector3> pts = hint.worldPoints();
        for (int i = 0; i + 1 < int(pts.size()); ++i) {
            bool rev = hint.reversed(i);
            if (runs_.empty() || runs_.back().reverse != rev) runs_.push_back({rev, {flat(pts[i])}, {}});
            runs_.back().points.push_back(flat(pts[i + 1]));
        }
        for (Run& r : runs_) {
            r.length.push_back(0);
            for (size_t i = 1; i < r.points.size(); ++i)
                r.length.push_back(r.length.back() + Vector2::distance(r.points[i - 1], r.points[i]));
        }
    }

    // Sets this frame's axes from where the bus is; call before each frame.
    void drive() {
        if (runs_.empty()) return;
        Run& run = runs_[run_];
        Vector2 origin = flat(bus_.transform().position());
        Vector2 forward = unit(flat(bus_.transform().forward()));
        float v = bus_.forwardSpeed();
        along_ = project(run, origin, along_);
        worst_ = std::max(worst_, Vector2::distance(origin, pointAt(run, along_)));
        float remaining = run.length.back() - along_;
        bool last = run_ + 1 == int(runs_.size());

        if (stopping_) {
            steer_ *= 0.9f;
            // The brake pedal stops a bus going forward, the accelerator one going backward.
            set(steer_, run.reverse ? 1.0f : 0.0f, run.reverse ? 0.0f : 1.0f);
            if (std::fabs(v) < 0.05f) {
                stopping_ = false;
                ++run_;
                along_ = 0;
            }
            return;
        }
        if (!last && remaining < 0.4f) {
            stopping_ = true;
            return;
        }

        // Pure pursuit: the rear axle aims at a point of the route ahead of it.
        Vector2 rear = origin - forward * kRearAxle;
        Vector2 motion = run.reverse ? -forward : forward;
        float lead = run.reverse ? kRearAxle + 4.5f : 2.6f;
        Vector2 target = pointAt(run, along_ + lead);
        Vector2 to = target - rear;
        float dist = std::max(1.0f, to.magnitude());
        float alpha = signedAngle(motion, to);
        float delta = std::atan(2 * kWheelBase * std::sin(alpha) / dist) * Mathf::Rad2Deg;
        if (run.reverse) delta = -delta;
        steer_ = Mathf::clamp(delta / std::max(1.0f, bus_.currentMaxSteerAngle()), -1.0f, 1.0f);

        float want = run.reverse ? 1.5f : 2.6f;
        if (!last) want = std::min(want, std::max(0.5f, remaining * 0.35f));
        if (!run.reverse) {
            float err = want - v;
            float throttle = Mathf::clamp01(0.2f + 0.6f * err);
            // Never the brake near a standstill going forward: held there, it would reverse.
            float brake = err < -0.6f && v > 0.3f ? Mathf::clamp01(-0.4f * err) : 0.0f;
            set(steer_, brake > 0 ? 0.0f : throttle, brake);
        } else if (!bus_.reversing()) {
            set(steer_, 0, 1);  // held at a standstill, the brake puts it into reverse
        } else {
            float err = want + v;  // v is negative going backward
            float drive = Mathf::clamp01(0.2f + 0.6f * err);
            float slow = err < -0.5f && v < -0.3f ? 0.3f : 0.0f;
            set(steer_, slow, slow > 0 ? 0.0f : drive);
        }
    }

    void release() { set(0, 0, 0); }
    // The largest distance seen between the bus's origin and the route, metres.
    float worstOffset() const { return worst_; }
    int runCount() const { return int(runs_.size()); }
    int currentRun() const { return run_; }

private:
    struct Run {
        bool reverse = false;
        std::vector<Vector2> points;
        std::vector<float> length;  // along the run up to each point
    };

    static Vector2 flat(Vector3 v) { return {v.x, v.z}; }
    static Vector2 unit(Vector2 v) {
        float m = v.magnitude();
        return m > 1e-6f ? v / m : Vector2(0, 1);
    }
    // Angle from a to b in degrees turned toward +x (the engine's yaw), in radians.
    static float signedAngle(Vector2 a, Vector2 b) {
        float ya = std::atan2(a.x, a.y), yb = std::atan2(b.x, b.y);
        float d = yb - ya;
        while (d > Mathf::PI) d -= 2 * Mathf::PI;
        while (d < -Mathf::PI) d += 2 * Mathf::PI;
        return d;
    }
    // The point at distance s along the run; beyond its end, on along its last segment.
    static Vector2 pointAt(const Run& r, float s) {
        size_t n = r.points.size();
        for (size_t i = 1; i < n; ++i)
            if (s <= r.length[i] || i + 1 == n) {
                float segment = r.length[i] - r.length[i - 1];
                float t = segment > 1e-4f ? (s - r.length[i - 1]) / segment : 1.0f;
                return r.points[i - 1] + (r.points[i] - r.points[i - 1]) * t;
            }
        return r.points.back();
    }
    // Distance along the run of the point nearest p, searching a few metres around the last one.
    static float project(const Run& r, Vector2 p, float from) {
        float best = from, bestD = 1e9f;
        for (size_t i = 1; i < r.points.size(); ++i) {
            if (r.length[i] < from - 2 || r.length[i - 1] > from + 8) continue;
            Vector2 a = r.points[i - 1], b = r.points[i];
            Vector2 ab = b - a;
            float ll = Vector2::dot(ab, ab);
            float t = ll > 1e-6f ? Mathf::clamp01(Vector2::dot(p - a, ab) / ll) : 0.0f;
            float d = Vector2::distance(p, a + ab * t);
            if (d < bestD) {
                bestD = d;
                best = r.length[i - 1] + t * std::sqrt(ll);
            }
        }
        // At the run's end the bus may be past its last point: count how far past.
        if (best >= r.length.back() - 1e-3f && r.points.size() >= 2) {
            Vector2 a = r.points[r.points.size() - 2], b = r.points.back();
            Vector2 dir = unit(b - a);
            best = r.length.back() + std::max(0.0f, Vector2::dot(p - b, dir));
        }
        return std::max(from, best);
    }
    void set(float steer, float throttle, float brake) {
        Input& in = engine_.input();
        in.setAxis("steer", steer);
        in.setAxis("throttle", throttle);
        in.setAxis("brake", brake);
    }

    Engine& engine_;
    BusController& bus_;
    std::vector<Run> runs_;
    int run_ = 0;
    float along_ = 0;
    float steer_ = 0;
    bool stopping_ = false;
    float worst_ = 0;
};

}  // namespace pv::test
