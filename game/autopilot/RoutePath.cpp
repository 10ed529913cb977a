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

namespace {

// Points about a metre apart on the arc round `centre` from `start` (on it, radius r), turning
// `turn` radians (> 0 toward -x), both ends included.
void appendArc(std::vector<Vector2>& out, Vector2 start, Vector2 centre, float r, float turn) {
    float sign = turn > 0 ? 1.0f : -1.0f;
    turn = std::fabs(turn);
    float arc = r * turn;
    int steps = std::max(2, int(std::ceil(arc / 1.0f)));
    Vector2 from = start - centre;
    for (int k = 0; k <= steps; ++k) {
        float ang = sign * turn * float(k) / float(steps);
        float c = std::cos(ang), sn = std::sin(ang);
        out.push_back(centre + Vector2{from.x * c - from.y * sn, from.x * sn + from.y * c});
    }
}

// The leg's points and distances made anew from `points`, dropping repeats.
void setPoints(RouteLeg& leg, const std::vector<Vector2>& points) {
    leg.points.clear();
    leg.along.clear();
    for (Vector2 q : points) {
        if (!leg.points.empty() && Vector2::distance(leg.points.back(), q) < 1e-3f) continue;
        leg.along.push_back(leg.points.empty() ? 0.0f : leg.along.back() + Vector2::distance(leg.points.back(), q));
        leg.points.push_back(q);
    }
}

// The leg's corners replaced by arcs (points every metre or so) tangent to both segments.
void roundCorners(RouteLeg& leg, float radius) {
    const size_t n = leg.points.size();
    if (radius <= 0 || n < 3) return;
    const bool closed = leg.loop;
    std::vector<Vector2> out;
    auto seg = [&](size_t i) { return Vector2::distance(leg.points[i], leg.points[i + 1]); };
    for (size_t i = 0; i < n; ++i) {
        bool interior = closed ? (i + 1 < n) : (i > 0 && i + 1 < n);
        if (!interior || (closed && i == 0)) {
            out.push_back(leg.points[i]);
            continue;
        }
        size_t prev = i - 1, next = i + 1;
        Vector2 p = leg.points[i];
        Vector2 a = p - leg.points[prev], b = leg.points[next] - p;
        float la = a.magnitude(), lb = b.magnitude();
        float turn = leg.turnAt(i) * Mathf::Deg2Rad;
        if (la < 1e-3f || lb < 1e-3f || turn < 2.0f * Mathf::Deg2Rad || turn > 170.0f * Mathf::Deg2Rad) {
            out.push_back(p);
            continue;
        }
        // Each side may give up half its segment (all of it at the route's ends).
        float roomA = (prev == 0 && !closed) ? 0.9f * la : 0.45f * seg(prev);
        float roomB = (next + 1 == n && !closed) ? 0.9f * lb : 0.45f * seg(i);
        float t = std::tan(turn * 0.5f);
        float r = std::min(radius, std::min(roomA, roomB) / t);
        float d = r * t;
        Vector2 ua = a * (1.0f / la), ub = b * (1.0f / lb);
        Vector2 start = p - ua * d;  // the arc ends at p + ub * d
        // Centre on the inside of the turn.
        float side = ua.x * ub.y - ua.y * ub.x;  // > 0: turning toward -x (left in x-z)
        Vector2 normal = side > 0 ? Vector2{-ua.y, ua.x} : Vector2{ua.y, -ua.x};
        appendArc(out, start, start + normal * r, r, side > 0 ? turn : -turn);
    }
    setPoints(leg, out);
}

}  // namespace

RoutePath::RoutePath(const std::vector<Vector3>& points, const std::vector<bool>& reverse, bool loop, float filletRadius)
    : loop_(loop) {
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
    for (RouteLeg& l : legs_) roundCorners(l, filletRadius);
}

float RoutePath::bendSpeed(float turnDegrees, float reach, const BendLimits& limits) {
    if (turnDegrees < 1.0f) return limits.maxSpeed;
    // The arc that joins both sides of the corner `reach` metres from it.
    float half = std::min(turnDegrees, 170.0f) * 0.5f * Mathf::Deg2Rad;
    float radius = reach / std::tan(half);
    float v = std::sqrt(limits.lateralAccel * radius);
    // Slow enough for the lock the arc needs, with a margin for the bus being off the line.
    float lock = 1.1f * std::atan(limits.wheelBase / radius) * Mathf::Rad2Deg;
    float span = limits.steerAtRest - limits.steerAtSpeed;
    if (lock >= limits.steerAtRest) v = limits.minSpeed;
    else if (span > 0 && lock > limits.steerAtSpeed)
        v = std::min(v, (limits.steerAtRest - lock) / span * limits.steerFadeKmh / 3.6f);
    return std::clamp(v, limits.minSpeed, limits.maxSpeed);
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
                float before = i > 0 ? leg.along[i] - leg.along[i - 1] : len - leg.along[n - 2];
                float reach = 0.25f * (before + leg.along[i + 1] - leg.along[i]);
                ahead(at, bendSpeed(leg.turnAt(i), reach, limits));
            }
        return v;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        if (leg.along[i] < s) continue;
        // The arc through this point and its neighbours (the corners are rounded already).
        float reach = 0.25f * (leg.along[i + 1] - leg.along[i - 1]);
        ahead(leg.along[i], bendSpeed(leg.turnAt(i), reach, limits));
    }
    ahead(leg.length(), 0.0f);
    return v;
}

}  // namespace pv
