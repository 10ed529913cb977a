#pragma once
// Every number the autopilot drives by, in one place and with its unit. The route following's own
// numbers (look-ahead, stop margins, bend limits) are in DriverTuning (RouteDriver.h); these are
// the ones that say how a player would handle each kind of level.

namespace pv {

struct AutopilotTuning {
    // The bus's body, for the rays that look ahead of it.
    struct Body {
        float front = 6.3f;          // m from the bus's origin to its front bumper (and its rear)
        float rayHeight = 0.9f;      // m above the origin the rays are cast
        float laneHalfWidth = 1.1f;  // m either side of the middle for the rays along the lane
        float bandHalfWidth = 1.8f;  // m either side for the band toward a target (a bus's width and more)
        float lookAhead = 30.0f;     // m the rays along the lane reach
        float vehicleRadius = 2.6f;  // m round a car, van or rival that moves
        float personRadius = 0.7f;   // m round a pedestrian
    } body;

    // Which speeds and how hard the tyres are leaned on, by kind of level (m/s, m/s²). The bus's
    // own top speed caps them all at `topSpeedShare` of it.
    struct Pace {
        float parking = 3.0f;  // precision, like a careful player
        float career = 13.0f;  // the clock, in a bus driven gently
        float chase = 15.0f;
        float race = 20.0f;
        float lateralGentle = 2.2f;
        float lateralHard = 3.5f;  // in a chase or a race a player leans on the tyres
        float reverseParking = 1.5f;
        float reverseCareer = 2.2f;
        float topSpeedShare = 0.95f;
    } pace;

    float cornerRadius = 16.0f;  // m: corners of a route hint become arcs this wide (full lock is ~11 m)
    float dirAhead = 8.0f;       // m along the route to where the rays ahead look
    float trafficLook = 40.0f;   // m of lane ahead searched for traffic
    double noRouteSeconds = 5;   // a level without a route hint is given up after this long

    // A chase: ram a fleeing vehicle, or touch a runaway.
    struct Chase {
        float directRange = 90.0f;     // m: straight at the prey only when it is this close
        float directCone = 0.7f;       // and this far ahead (cosine of the angle off the heading)
        float tailAim = -2.0f;         // m along the prey's heading: its tail, to ram
        float runawayAim = 1.5f;       // m: a little ahead of a runaway, to drive into him
        float ramExtra = 5.0f;         // m/s more than the prey goes: hard enough to count
        float ramMax = 15.0f;          // m/s at the most
        float runawaySpeed = 17.0f;    // m/s after a runaway
        float followRange = 25.0f;     // m: farther, keep to a speed that follows him round a bend
        float bendExtra = 1.0f;        // m/s over the bend's speed when following
        float passLook = 35.0f;        // m searched for slower traffic in the way
        float passSide = 5.5f;         // m across: a lane over to pass it
        float passGain = 8.0f;         // m more room that makes the pass worth it
        float passDecel = 3.0f;        // m/s² to stop short of what is in the way
        double hitStep = 1e-4;         // a drop of the strength bar bigger than this is a hit
        double dropBackSeconds = 0.3;  // after a hit, so the next ram is a new hit
        float dropBackSlower = 1.0f;   // m/s slower than the prey while dropping back
        float dropBackMin = 0.5f;      // m/s at the least
        float pressThrottle = 0.5f;    // throttle above this with the bus standing: pressed against something
        float pressStill = 0.3f;       // m/s that counts as standing
        double pressSeconds = 1.5;     // pressed this long: back away
        double backAwaySeconds = 1.5;  // for this long
        float backAwaySpeed = -2.0f;   // m/s
    } chase;

    // An escort: keep behind the vehicle the distance rule watches.
    struct Escort {
        float gap = 14.0f;       // m kept behind it
        float closing = 0.6f;    // m/s allowed per metre beyond the gap
        float fallBack = 30.0f;  // m: when it is behind the bus and this far, wait for it
    } escort;

    // Getting unstuck: a stop for traffic that waits for the bus too, and no progress at all.
    struct Stuck {
        float waitingWithin = 12.0f;    // m: something this near ahead while the bus stands
        float still = 0.3f;             // m/s that counts as standing
        float moverStill = 0.2f;        // m/s that counts as a mover standing too
        double faceOffSeconds = 3;      // both waiting this long: back off
        double backOffSeconds = 2.5;    // for this long
        float backOffSpeed = 1.5f;      // m/s
        float progressStep = 1.0f;      // m the route must shorten to count as progress
        float crawl = 0.5f;             // m/s target below which standing is not being stuck
        float recoverAfterPart = 3.0f;  // no progress for Autopilot::stuckSeconds / this: recover
        int recoveries = 3;             // at the most, then the level is lost as stuck
        double recoverSeconds = 2.0;    // backing for this long
        float recoverSpeed = 2.0f;      // m/s (against the leg's direction)
    } stuck;

    // The water cannon at a fire.
    struct Fire {
        float aimAbove = 3.0f;      // m above the fire's foot: into the flames
        float aimTolerance = 1.5f;  // degrees off that are left alone
        float sprayWithin = 6.0f;   // degrees of turn off at which the jet is on
    } fire;
};

}  // namespace pv
