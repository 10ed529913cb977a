#include "packages/vehicle/TyreSolver.h"

#include <cmath>

namespace pv {

namespace {

// The forward impulse this tyre wants in total, given its velocity vl along forward now.
float forwardTarget(const Tyre& t, float vl, float dl, Vector3 gravity, float dt, int pass, int passes) {
    switch (t.mode) {
        case TyreMode::Drive: {
            float j = t.forwardImpulse;
            if (pass == 0) j += t.driveImpulse;
            // Resistances toward rest, never past it, a share each pass.
            return j + Mathf::clamp(-vl / dl, -t.stopCap, t.stopCap) / float(passes);
        }
        case TyreMode::Hold: {
            float vh = vl + Vector3::dot(gravity, t.forward) * dt;
            return Mathf::clamp(t.forwardImpulse - vh / dl, -t.stopCap, t.stopCap);
        }
        case TyreMode::Brake:
        case TyreMode::Free:
            break;
    }
    return Mathf::clamp(t.forwardImpulse - vl / dl, -t.stopCap, t.stopCap);
}

}  // namespace

void solveTyres(std::span<Tyre> tyres, TyreBody& body, Vector3 gravity, float dt, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        for (Tyre& t : tyres) {
            Vector3 pv = body.pointVelocity(t.point);
            float vs = Vector3::dot(pv, t.side) + Vector3::dot(gravity, t.side) * dt;
            float vl = Vector3::dot(pv, t.forward);
            float ds = body.impulseDenominator(t.point, t.side);
            float dl = body.impulseDenominator(t.point, t.forward);
            if (ds <= 0 || dl <= 0) continue;
            float js = t.sideImpulse - vs / ds;
            float jl = forwardTarget(t, vl, dl, gravity, dt, pass, passes);
            // Friction circle: the tyre passes no more than its grip in all directions together.
            float mag = std::sqrt(jl * jl + js * js);
            if (mag > t.grip && mag > 0) {
                float k = t.grip / mag;
                jl *= k;
                js *= k;
            }
            Vector3 delta = t.forward * (jl - t.forwardImpulse) + t.side * (js - t.sideImpulse);
            t.forwardImpulse = jl;
            t.sideImpulse = js;
            if (delta.sqrMagnitude() > 0) body.applyImpulse(delta, t.point);
        }
    }
}

}  // namespace pv
