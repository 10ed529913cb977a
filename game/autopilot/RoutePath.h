#pragma once
// A route hint turned into something a driver can follow: the points on the ground (x, z) split
// into legs, each driven in one direction; the bus stops at the end of a leg before the next one
// (a change from forward to reverse, or the end of the route). Distances along a leg are metres.
#include <vector>

#include "engine/core/Math.h"

namespace pv {

// The point on the ground (x, z) under a world position.
inline Vector2 ground(Vector3 v) { return {v.x, v.z}; }

struct RouteLeg {
    std::vector<Vector2> points;  // x, z
    std::vector<float> along;     // distance from the leg's first point to each point
    bool reverse = false;
    bool loop = false;  // the last point joins the first; distances wrap round
    float length() const { return along.empty() ? 0.0f : along.back(); }
    // The point at distance s; past either end it goes on along the end segment (a loop wraps).
    Vector2 at(float s) const;
    // Unit direction of travel at distance s.
    Vector2 direction(float s) const;
    // The distance of the point nearest to p on the leg, searched between `from` and `to` (on a
    // loop the result may pass the length: it counts on from `from`).
    float project(Vector2 p, float from, float to) const;
    // How sharply the leg turns at point i (degrees, 0 straight on, up to 180).
    float turnAt(size_t i) const;
};

struct BendLimits {
    float maxSpeed = 13.0f;     // m/s on the straight
    float minSpeed = 2.0f;      // m/s through the tightest bend
    float lateralAccel = 2.2f;  // m/s² allowed through a bend
    float decel = 2.0f;         // m/s² of braking planned ahead of a bend or a stop
    // The bus's steering: full lock falls from steerAtRest to steerAtSpeed (degrees) by
    // steerFadeKmh, so a tight bend must be taken slowly enough to have the lock it needs.
    float wheelBase = 5.9f;
    float steerAtRest = 31.0f, steerAtSpeed = 12.0f, steerFadeKmh = 50.0f;
};

class RoutePath {
  public:
    RoutePath() = default;
    // Points in order; reverse[i] marks segment i (point i to i + 1) as driven backwards. A loop
    // joins the last point to the first (free ride) and never ends. Corners within a leg are
    // rounded to arcs of `filletRadius` (less where the segments are too short), so a bus that
    // cannot turn on the spot can follow them; a route already drawn as arcs keeps its shape.
    RoutePath(const std::vector<Vector3>& points, const std::vector<bool>& reverse, bool loop = false,
              float filletRadius = 12.0f);

    const std::vector<RouteLeg>& legs() const { return legs_; }
    bool empty() const { return legs_.empty(); }
    bool loop() const { return loop_; }

    // The speed a bend or the leg's end allows at distance s of leg `leg` (m/s, >= 0). At the
    // end of a leg it is 0 unless the route loops.
    float speedLimit(size_t leg, float s, const BendLimits& limits) const;
    // Speed a bend of `turn` degrees allows on its own, taken on the arc that meets both sides
    // `reach` metres from its point.
    static float bendSpeed(float turnDegrees, float reach, const BendLimits& limits);

  private:
    std::vector<RouteLeg> legs_;
    bool loop_ = false;
};

}  // namespace pv
