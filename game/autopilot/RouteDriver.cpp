#include "game/autopilot/RouteDriver.h"

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

constexpr float kStill = 0.3f;  // m/s the controller counts as stopped

Vector2 rightOf(Vector2 f) { return {f.y, -f.x}; }

}  // namespace

RouteDriver::RouteDriver(RoutePath path, DriverTuning t) : tuning(t), path_(std::move(path)) {
    finished_ = path_.empty();
}

float RouteDriver::steerToward(const BusState& bus, Vector2 target) {
    // Pure pursuit from the rear axle, the point that moves along the heading: the arc through
    // it, tangent to the heading, that meets the target. The same arc serves backwards.
    Vector2 rear = bus.position - bus.forward * bus.rearAxle;
    Vector2 d = target - rear;
    float x = Vector2::dot(d, rightOf(bus.forward));
    float l2 = std::max(d.sqrMagnitude(), 1.0f);
    float curvature = 2.0f * x / l2;
    float wheel = std::atan(curvature * bus.wheelBase) * Mathf::Rad2Deg;
    return Mathf::clamp(wheel / std::max(bus.maxSteerDegrees, 1.0f), -1.0f, 1.0f);
}

BusInput RouteDriver::pedals(const BusState& bus, float wanted, float steer) {
    BusInput in;
    in.steer = steer;
    const float v = bus.speed;
    if (std::fabs(wanted) < 0.05f) {
        // Stand still: brake what motion is left, then the handbrake holds.
        if (std::fabs(v) < kStill) in.handbrake = true;
        else if (v > 0 && !bus.reversing) in.brake = 1;
        else if (v < 0) in.throttle = 1;  // backwards, the accelerator is the brake
        else in.handbrake = true;
        return in;
    }
    if (wanted > 0) {
        if (bus.reversing || v < -kStill) {
            // Out of reverse: the accelerator brakes the backward roll, then drives forward.
            in.throttle = 0.6f;
            return in;
        }
        float err = wanted - v;
        if (err > 0.15f) in.throttle = Mathf::clamp(0.25f + 0.35f * err, 0.0f, 1.0f);
        else if (err < -0.6f) in.brake = Mathf::clamp(-0.3f * err, 0.15f, 1.0f);
        return in;
    }
    // Backwards: the brake pedal at a standstill engages reverse, then drives backwards.
    float want = -wanted;
    if (!bus.reversing) {
        in.brake = 1;
        return in;
    }
    float back = -v;
    float err = want - back;
    if (err > 0.15f) in.brake = Mathf::clamp(0.3f + 0.4f * err, 0.0f, 1.0f);
    else if (err < -0.5f && back > 0.5f) in.throttle = Mathf::clamp(-0.3f * err, 0.1f, 1.0f);
    return in;
}

float RouteDriver::clearance(const BusState& bus, const std::vector<Mover>& movers, float look, int* who) const {
    if (who) *who = -1;
    if (finished_ || path_.empty()) return noObstacle;
    const RouteLeg& leg = path_.legs()[leg_];
    const float lead = s_ + tuning.leadingEnd;
    const Vector2 leadAt = leg.at(lead), dir = leg.direction(lead);
    float end = leg.loop ? lead + look : std::min(lead + look, leg.length() + 2.0f);
    float best = noObstacle;
    for (size_t m = 0; m < movers.size(); ++m) {
        const Mover& mv = movers[m];
        if (Vector2::dot(mv.position - leadAt, dir) < -mv.radius) continue;  // behind the leading end
        if (Vector2::distance(mv.position, bus.position) > look + 20.0f) continue;
        const float reach = tuning.halfWidth + mv.radius;
        for (float sample = lead; sample <= end && sample - lead < best; sample += 1.0f) {
            Vector2 p = leg.at(sample);
            bool hit = false;
            for (float t = 0; t <= 2.0f && !hit; t += 0.5f)
                hit = Vector2::distance(mv.position + mv.velocity * t, p) < reach;
            if (hit) {
                best = sample - lead;
                if (who) *who = int(m);
                break;
            }
        }
    }
    return best;
}

float RouteDriver::speedHere(const BusState& bus) const {
    if (finished_ || path_.empty()) return noObstacle;
    const RouteLeg& leg = path_.legs()[leg_];
    float at = leg.project(bus.position, s_ - 5.0f, s_ + 80.0f);
    return path_.speedLimit(leg_, at, tuning.bends);
}

float RouteDriver::clearanceToward(const BusState& bus, Vector2 direction, const std::vector<Mover>& movers,
                                   float look) const {
    float m = direction.magnitude();
    if (m < 1e-4f) return noObstacle;
    Vector2 dir = direction * (1.0f / m);
    Vector2 lead = bus.position + dir * tuning.leadingEnd;
    float best = noObstacle;
    for (const Mover& mv : movers) {
        if (Vector2::dot(mv.position - lead, dir) < -mv.radius) continue;
        const float reach = tuning.halfWidth + mv.radius;
        for (float t = 0; t <= 2.0f; t += 0.5f) {
            Vector2 p = mv.position + mv.velocity * t - lead;
            float along = Vector2::dot(p, dir);
            if (along < 0 || along > look) continue;
            float side = std::fabs(p.x * dir.y - p.y * dir.x);
            if (side < reach) best = std::min(best, along);
        }
    }
    return best;
}

BusInput RouteDriver::pursue(const BusState& bus, Vector2 target, float speed) {
    return pedals(bus, speed, steerToward(bus, target));
}

float RouteDriver::remaining() const {
    if (finished_ || path_.empty()) return 0;
    if (path_.loop()) return noObstacle;
    float r = std::max(0.0f, path_.legs()[leg_].length() - s_);
    for (size_t i = leg_ + 1; i < path_.legs().size(); ++i) r += path_.legs()[i].length();
    return r;
}

bool RouteDriver::advance(const BusState& bus) {
    const RouteLeg* leg = &path_.legs()[leg_];
    if (!located_) {
        s_ = leg->project(bus.position, 0, leg->loop ? leg->length() : leg->length());
        located_ = true;
    } else {
        s_ = leg->project(bus.position, s_ - 2.0f, s_ + (relocate_ ? 400.0f : 25.0f));
        relocate_ = false;
    }
    if (leg->loop) return true;
    // At the end of a leg (or past it): stop there, then take the next one.
    Vector2 end = leg->points.back();
    Vector2 dir = leg->direction(leg->length());
    // Short of the end, or just past it (a route may come back near its own end elsewhere).
    bool there = leg->length() - s_ < tuning.legEndTolerance ||
                 (Vector2::dot(bus.position - end, dir) > 0 && Vector2::distance(bus.position, end) < 4.0f);
    bool last = leg_ + 1 >= path_.legs().size();
    if (!there || std::fabs(bus.speed) >= (last ? 0.5f : 0.2f)) return true;
    if (last) {
        finished_ = true;
        return false;
    }
    ++leg_;
    s_ = path_.legs()[leg_].project(bus.position, 0, 5.0f);
    return true;
}

float RouteDriver::speedLimit(const BusState& bus, float obstacleDistance, float speedCap) const {
    const RouteLeg& leg = path_.legs()[leg_];
    const bool back = leg.reverse;
    const bool lastLeg = leg_ + 1 >= path_.legs().size();
    float limit = lastLeg && !tuning.stopAtEnd ? path_.speedLimit(leg_, std::min(s_, leg.length() - 40.0f), tuning.bends)
                                               : path_.speedLimit(leg_, s_, tuning.bends);
    if (lastLeg && !tuning.stopAtEnd && leg.length() - s_ < 40.0f) limit = tuning.bends.maxSpeed;
    if (!lastLeg)  // a change of direction ahead: come to rest gently
        limit = std::min(limit, std::sqrt(2.0f * tuning.endDecel * std::max(0.0f, leg.length() - s_)) + 0.05f);
    if (back) limit = std::min(limit, tuning.reverseSpeed);
    // Slow down while the heading is far off the route (a tight turn onto it).
    Vector2 along = leg.direction(s_);
    Vector2 heading = back ? -bus.forward : bus.forward;
    float cosOff = Vector2::dot(along, heading);
    if (cosOff < 0.9f) limit = std::min(limit, std::max(tuning.bends.minSpeed, tuning.bends.maxSpeed * 0.5f * (1 + cosOff)));
    // Stop short of what is in the way.
    if (std::isfinite(obstacleDistance)) {
        float free = obstacleDistance - tuning.stopMargin;
        limit = std::min(limit, free <= 0 ? 0.0f : std::sqrt(2.0f * tuning.obstacleDecel * free));
    }
    limit = std::min(limit, speedCap);
    return limit < 0.4f ? 0 : limit;  // too slow to be worth creeping
}

BusInput RouteDriver::drive(const BusState& bus, float dt, float obstacleDistance, float speedCap) {
    (void)dt;
    if (finished_ || path_.empty() || !advance(bus)) {
        target_ = 0;
        return pedals(bus, 0, 0);
    }
    const RouteLeg& leg = path_.legs()[leg_];
    float reach = leg.reverse ? bus.rearAxle + tuning.reverseLead : tuning.lead + tuning.leadPerSpeed * std::fabs(bus.speed);
    Vector2 aim = leg.at(s_ + reach);
    if (!leg.loop) {
        // Near the end aim at the end itself, beyond it along the last segment.
        float left = leg.length() - s_;
        if (left < reach) aim = leg.at(leg.length() + std::max(0.0f, reach - left) * 0.5f);
    }
    if (tuning.lateralOffset != 0) aim = aim + rightOf(leg.direction(s_ + reach)) * tuning.lateralOffset;
    target_ = speedLimit(bus, obstacleDistance, speedCap);
    return pedals(bus, leg.reverse ? -target_ : target_, steerToward(bus, aim));
}

}  // namespace pv
