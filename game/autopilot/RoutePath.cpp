#include "game/autopilot/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pv {

namespace {

Vector2 ground(Vector3 v) { return {v.x, v.z}; }

float wrap(float s, float length) {
    if (length <= 0) return 0;
    float r = std::fmod(s, length);
    return r < 0 ? r + length : r;
}

// Index of the segment that holds distance s (already clamped or wrapped into the leg).
size_t segmentOf(const RouteLeg& leg, float s) {
    auto it = std::upper_bound(leg.along.begin(), leg.along.end(), s);
    size_t i = size_t(std::max<std::ptrdiff_t>(1, it - leg.along.begin()));
    return std::min(i, leg.points.size() - 1) - 1;
}

}  // namespace

Vector2 RouteLeg::at(float s) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    if (loop) s = wrap(s, length());
    size_t i = segmentOf(*this, std::clamp(s, 0.0f, length()));
    float seg = along[i + 1] - along[i];
    float t = seg > 0 ? (s - along[i]) / seg : 0.0f;  // unclamped: goes on past the ends
    return points[i] + (points[i + 1] - points[i]) * t;
}

Vector2 RouteLeg::direction(float s) const {
    if (points.size() < 2) return {0, 1};
    if (loop) s = wrap(s, length());
    size_t i = segmentOf(*this, std::clamp(s, 0.0f, length()));
    Vector2 d = points[i + 1] - points[i];
    float m = d.magnitude();
    return m > 0 ? d * (1.0f / m) : Vector2{0, 1};
}

float RouteLeg::project(Vector2 p, float from, float to) const {
    if (points.size() < 2) return 0;
    if (!loop) {
        from = std::clamp(from, 0.0f, length());
        to = std::clamp(to, from, length());
    }
    float best = from, bestD = 1e30f;
    // Each segment met between `from` and `to`, walked in order (a loop may go round).
    float s = from;
    for (int guard = 0; s < to && guard < 100000; ++guard) {
        float base = loop ? s - wrap(s, length()) : 0.0f;
        float local = loop ? wrap(s, length()) : s;
        size_t i = segmentOf(*this, local);
        float a = base + along[i], b = base + along[i + 1];
        Vector2 pa = points[i], d = points[i + 1] - points[i];
        float len2 = d.sqrMagnitude();
        float t = len2 > 0 ? Vector2::dot(p - pa, d) / len2 : 0.0f;
        float cand = std::clamp(a + t * (b - a), std::max(a, from), std::min(b, to));
        float dist = (at(cand) - p).sqrMagnitude();
        if (dist < bestD) {
            bestD = dist;
            best = cand;
        }
        s = b > s ? b : s + 1e-3f;
    }
    return best;
}

float RouteLeg::turnAt(size_t i) const {
    size_t n = points.size();
    if (n < 3 && !loop) return 0;
    size_t prev, next;
    if (loop) {
        // The closing point repeats the first one.
        size_t m = n - 1;
        prev = (i + m - 1) % m;
        next = (i + 1) % m;
        i %= m;
    } else {
        if (i == 0 || i + 1 >= n) return 0;
        prev = i - 1;
        next = i + 1;
    }
    Vector2 a = points[i] - points[prev], b = points[next] - points[i];
    float ma = a.magnitude(), mb = b.magnitude();
    if (ma <= 0 || mb <= 0) return 0;
    float c = std::clamp(Vector2::dot(a, b) / (ma * mb), -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

RoutePath::RoutePath(const std::vector<Vector3>& points, const std::vector<bool>& reverse, bool loop) : loop_(loop) {
    auto reversed = [&](size_t seg) { return seg < reverse.size() && reverse[seg]; };
    RouteLeg leg;
    auto add = [](RouteLeg& l, Vector2 p) {
        if (!l.points.empty() && Vector2::distance(l.points.back(), p) < 1e-3f) return;
        l.along.push_back(l.points.empty() ? 0.0f : l.along.back() + Vector2::distance(l.points.back(), p));
        l.points.push_back(p);
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        bool r = reversed(i);
        if (!leg.points.empty() && leg.reverse != r) {
            legs_.push_back(leg);
            Vector2 last = leg.points.back();
            leg = RouteLeg{};
            add(leg, last);
        }
        leg.reverse = r;
        add(leg, ground(points[i]));
        add(leg, ground(points[i + 1]));
    }
    if (loop && legs_.empty() && leg.points.size() >= 2) {
        add(leg, leg.points.front());
        leg.loop = true;
    }
    if (leg.points.size() >= 2) legs_.push_back(leg);
    loop_ = loop && legs_.size() == 1 && legs_[0].loop;
}

float RoutePath::bendSpeed(float turnDegrees, float reach, const BendLimits& limits) {
    if (turnDegrees < 1.0f) return limits.maxSpeed;
    // The arc that joins both sides of the corner `reach` metres from it.
    float half = std::min(turnDegrees, 170.0f) * 0.5f * Mathf::Deg2Rad;
    float radius = reach / std::tan(half);
    return std::clamp(std::sqrt(limits.lateralAccel * radius), limits.minSpeed, limits.maxSpeed);
}

float RoutePath::speedLimit(size_t legIndex, float s, const BendLimits& limits) const {
    if (legIndex >= legs_.size()) return 0;
    const RouteLeg& leg = legs_[legIndex];
    float v = limits.maxSpeed;
    auto ahead = [&](float at, float speed) {
        float d = std::max(0.0f, at - s);
        v = std::min(v, std::sqrt(speed * speed + 2.0f * limits.decel * d));
    };
    size_t n = leg.points.size();
    if (leg.loop) {
        float len = leg.length();
        float base = s - wrap(s, len);
        // Corners of this lap and the next, as far as braking could matter.
        for (int lap = 0; lap < 2; ++lap)
            for (size_t i = 0; i + 1 < n; ++i) {
                float at = base + float(lap) * len + leg.along[i];
                if (at < s - 1e-3f) continue;
                float reach = std::min(limits.cornerReach, 0.5f * (leg.along[i + 1] - leg.along[i]));
                ahead(at, bendSpeed(leg.turnAt(i), reach, limits));
            }
        return v;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        if (leg.along[i] < s) continue;
        float reach = std::min({limits.cornerReach, 0.5f * (leg.along[i] - leg.along[i - 1]),
                                0.5f * (leg.along[i + 1] - leg.along[i])});
        ahead(leg.along[i], bendSpeed(leg.turnAt(i), std::max(reach, 2.0f), limits));
    }
    ahead(leg.length(), 0.0f);
    return v;
}

}  // namespace pv
