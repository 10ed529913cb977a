#include "game/autopilot/Behaviours.h"

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

// Parking is about precision whatever else is going on; elsewhere the behaviour's own pace.
float pace(const Situation& s, const AutopilotTuning& t, float wanted) {
    return s.parking() ? t.pace.parking : wanted;
}

}  // namespace

// ---- following the route ----------------------------------------------------------------------

void RouteFollowing::newRoute(std::optional<RoutePath> path, double now) {
    driver = path ? RouteDriver(std::move(*path)) : RouteDriver();
    bestRemaining_ = 1e30f;
    lastProgressTime_ = now;
}

bool RouteFollowing::backwards() const {
    return !driver.path().empty() && driver.path().legs()[driver.leg()].reverse;
}

BusInput RouteFollowing::drive(const Situation& s, const Style& style) {
    const AutopilotTuning& t = *tuning_;
    const BusState& bus = s.bus;
    // Where the rays look: along the route a little ahead (behind when backing).
    Vector2 dir = bus.forward;
    if (!driver.path().empty() && !driver.finished()) {
        const RouteLeg& leg = driver.path().legs()[driver.leg()];
        Vector2 aim = leg.at(driver.along() + t.dirAhead) - bus.position;
        if (aim.magnitude() > 0.5f) dir = aim * (1.0f / aim.magnitude());
        if (leg.reverse) dir = -bus.forward;
    }
    BendLimits& bends = driver.tuning.bends;
    bends.steerAtRest = s.limits.steerAtRest;
    bends.steerAtSpeed = s.limits.steerAtSpeed;
    bends.steerFadeKmh = s.limits.steerFadeKmh;
    bends.wheelBase = bus.wheelBase;
    bends.lateralAccel = style.lateralAccel;
    bends.maxSpeed = std::min(style.maxSpeed, s.limits.topSpeedKmh / 3.6f * t.pace.topSpeedShare);
    driver.tuning.stopAtEnd = style.stopAtEnd;
    driver.tuning.reverseSpeed = s.parking() ? t.pace.reverseParking : t.pace.reverseCareer;

    // What is in the way: straight ahead by ray, and traffic in or coming into the lane ahead.
    int who = -1;
    float obstacle = std::min(s.sight.obstacleAhead(dir, s.prey.has_value()),
                              driver.clearance(bus, s.movers, t.trafficLook, &who));
    // A car that waits for the bus while the bus waits for it: back off so that it sees a clear road.
    const auto& st = t.stuck;
    bool waiting = std::isfinite(obstacle) && obstacle < st.waitingWithin && std::fabs(bus.speed) < st.still;
    if (!waiting)
        waitingSince_ = -1;
    else if (waitingSince_ < 0)
        waitingSince_ = s.now;
    bool standing = who < 0 || s.movers[size_t(who)].velocity.magnitude() < st.moverStill;
    if (waiting && standing && s.now - waitingSince_ > st.faceOffSeconds) {
        waitingSince_ = -1;
        backOffUntil_ = s.now + st.backOffSeconds;
    }
    if (backOffUntil_ > s.now) {
        lastProgressTime_ = s.now;
        return RouteDriver::pedals(bus, backwards() ? st.backOffSpeed : -st.backOffSpeed, 0);
    }
    BusInput in = driver.drive(bus, s.dt, obstacle, style.speedCap);
    watchProgress(s);
    return in;
}

void RouteFollowing::watchProgress(const Situation& s) {
    // The route must get shorter while the bus may drive.
    const auto& st = tuning_->stuck;
    float left = driver.remaining();
    if (!std::isfinite(left)) left = -driver.along();  // a loop: progress is the distance driven
    if (left < bestRemaining_ - st.progressStep || !s.canDrive || driver.targetSpeed() < st.crawl ||
        driver.finished()) {
        if (left < bestRemaining_) bestRemaining_ = left;
        lastProgressTime_ = s.now;
    } else if (s.now - lastProgressTime_ > stuckSeconds_ / st.recoverAfterPart &&
               recoveries_ < st.recoveries) {
        ++recoveries_;
        recoverUntil_ = s.now + st.recoverSeconds;
        lastProgressTime_ = s.now;
    } else if (s.now - lastProgressTime_ > stuckSeconds_ / st.recoverAfterPart) {
        stuck_ = true;
    }
}

// ---- the behaviours -----------------------------------------------------------------------------

std::optional<BusInput> Recover::decide(const Situation& s, RouteFollowing& route) {
    if (!route.recovering(s.now) || s.prey) return std::nullopt;
    const float back = t_->stuck.recoverSpeed;
    return RouteDriver::pedals(s.bus, route.backwards() ? back : -back, 0);
}

std::optional<BusInput> Chase::decide(const Situation& s, RouteFollowing& route) {
    if (s.prey) {
        const Prey& prey = *s.prey;
        const auto& c = t_->chase;
        if (ram_ == Ram::Closing && prey.hasBar && prey.strength < lastStrength_ - c.hitStep) {
            ram_ = Ram::DroppingBack;
            phaseUntil_ = s.now + c.dropBackSeconds;
        }
        lastStrength_ = prey.strength;
        if (ram_ == Ram::DroppingBack) {
            if (s.now > phaseUntil_) ram_ = Ram::Closing;
            float speed = std::max(c.dropBackMin, prey.speed - c.dropBackSlower);
            return RouteDriver::pedals(s.bus, speed, RouteDriver::steerToward(s.bus, prey.position));
        }
        if (ram_ == Ram::BackingAway) {
            if (s.now > phaseUntil_) ram_ = Ram::Closing;
            return RouteDriver::pedals(s.bus, c.backAwaySpeed, 0);
        }
        if (auto in = straightAt(s, prey, route)) return in;
    }
    if (direct_) {
        // Back onto the route from wherever the straight chase ended.
        direct_ = false;
        route.driver.relocate();
    }
    if (!s.prey) return std::nullopt;
    // Along the route, which keeps to the roads it flees on, and on through its end.
    return route.drive(s, {pace(s, *t_, t_->pace.chase), t_->pace.lateralHard, false});
}

std::optional<BusInput> Chase::straightAt(const Situation& s, const Prey& prey, RouteFollowing& route) {
    // Straight at it only when it is close and ahead and nothing solid stands between.
    const auto& c = t_->chase;
    const BusState& bus = s.bus;
    Vector2 toPrey = prey.position - bus.position;
    float dist = toPrey.magnitude();
    if (!(dist < c.directRange && Vector2::dot(toPrey, bus.forward) > c.directCone * dist &&
          s.sight.clearWay(prey.at, prey.object)))
        return std::nullopt;
    direct_ = true;
    // Aim at its tail (a ram) or a little ahead of it (a runaway to touch), giving way to
    // traffic on the way there.
    Vector2 aim = prey.position + prey.heading * (prey.rammed ? c.tailAim : c.runawayAim);
    // A ram at a few m/s more than it goes: hard enough to count, soft enough to stay close.
    float speed = prey.rammed ? std::min(c.ramMax, prey.speed + c.ramExtra) : c.runawaySpeed;
    // Slow enough to follow it round the bend it is taking, unless it is within reach.
    if (dist > c.followRange) speed = std::min(speed, route.driver.speedHere(bus) + c.bendExtra);
    float free = route.driver.clearanceToward(bus, aim - bus.position, s.movers, c.passLook);
    if (std::isfinite(free) && free < dist) {
        // Something slower in the way: pass it on whichever side is clear, a lane over.
        Vector2 across{toPrey.y / dist, -toPrey.x / dist};
        for (float side : {-c.passSide, c.passSide}) {
            Vector2 passAim = aim + across * side;
            float passFree = route.driver.clearanceToward(bus, passAim - bus.position, s.movers, c.passLook);
            if ((!std::isfinite(passFree) || passFree > free + c.passGain) &&
                s.sight.clearWay({passAim.x, prey.at.y, passAim.y}, prey.object)) {
                aim = passAim;
                free = passFree;
                break;
            }
        }
    }
    if (std::isfinite(free))
        speed = std::min(
            speed, std::sqrt(2.0f * c.passDecel * std::max(0.0f, free - route.driver.tuning.stopMargin)));
    BusInput in = route.driver.pursue(bus, aim, speed);
    // Pressed against something that is not the prey: back away and come again.
    bool pressing = in.throttle > c.pressThrottle && std::fabs(bus.speed) < c.pressStill;
    if (!pressing)
        pressedSince_ = -1;
    else if (pressedSince_ < 0)
        pressedSince_ = s.now;
    else if (s.now - pressedSince_ > c.pressSeconds) {
        ram_ = Ram::BackingAway;
        phaseUntil_ = s.now + c.backAwaySeconds;
        pressedSince_ = -1;
    }
    return in;
}

std::optional<BusInput> Escort::decide(const Situation& s, RouteFollowing& route) {
    if (!s.escorting) return std::nullopt;
    // Within reach of the escorted vehicle: some way behind it, and waiting when it is behind.
    const auto& e = t_->escort;
    float cap = RouteDriver::noObstacle;
    for (Vector2 other : s.escorted) {
        Vector2 toOther = other - s.bus.position;
        float dist = toOther.magnitude();
        bool ahead = Vector2::dot(toOther, s.bus.forward) > 0;
        if (ahead)
            cap = std::min(cap, std::max(0.0f, (dist - e.gap) * e.closing));
        else if (dist > e.fallBack)
            cap = 0;
    }
    return route.drive(s, {pace(s, *t_, t_->pace.career), t_->pace.lateralGentle, true, cap});
}

std::optional<BusInput> Race::decide(const Situation& s, RouteFollowing& route) {
    if (!s.racing()) return std::nullopt;
    return route.drive(s, {pace(s, *t_, t_->pace.race), t_->pace.lateralHard, false});
}

std::optional<BusInput> FollowRoute::decide(const Situation& s, RouteFollowing& route) {
    return route.drive(s, {pace(s, *t_, t_->pace.career), t_->pace.lateralGentle, true});
}

}  // namespace pv
