/*
 * Turns pointer and wheel input into three numbers, yaw, pitch and distance, and rebuilds the
 * camera's pose from them and the target's position every frame. onStart seeds the three, from the
 * camera's placed pose if asked; lateUpdate then changes them event by event and ends in apply,
 * which alone writes the transform. owned_ carries each finger's last position between events, and
 * its size decides whether a move is a drag or a pinch.
 */
#include "packages/orbit/TouchOrbit.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiSystem.h"

namespace pv {

PV_COMPONENT(TouchOrbit) {
    t.field("target", &TouchOrbit::target)
        .field("targetOffset", &TouchOrbit::targetOffset)
        .field("distance", &TouchOrbit::distance)
        .field("minDistance", &TouchOrbit::minDistance)
        .field("maxDistance", &TouchOrbit::maxDistance)
        .field("minPitch", &TouchOrbit::minPitch)
        .field("maxPitch", &TouchOrbit::maxPitch)
        .field("degreesPerPixel", &TouchOrbit::degreesPerPixel)
        .field("wheelStep", &TouchOrbit::wheelStep)
        .field("startFromPose", &TouchOrbit::startFromPose);
}

Vector3 TouchOrbit::pivotPoint() const { return target->position() + targetOffset; }

void TouchOrbit::setAngles(float yawDegrees, float pitchDegrees) {
    yaw_ = Mathf::repeat(yawDegrees, 360.0f);
    pitch_ = Mathf::clamp(pitchDegrees, minPitch, maxPitch);
}

void TouchOrbit::onStart() {
    if (startFromPose && target) {
        Vector3 off = transform().position() - pivotPoint();
        float d = off.magnitude();
        // A camera standing on the pivot gives no direction to measure, so the stored angles and
        // distance stay.
        if (d > 1e-3f) {
            distance = d;
            // The camera stands at -forward * distance: forward points from it to the pivot.
            Vector3 f = off * (-1.0f / d);
            // For example, an offset of (0, 5, -5) gives f = (0, -0.71, 0.71): yaw 0, pitch 45.
            setAngles(std::atan2(f.x, f.z) * Mathf::Rad2Deg, std::asin(Mathf::clamp(-f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg);
        }
    } else {
        setAngles(yaw_, pitch_);
    }
    distance = Mathf::clamp(distance, minDistance, maxDistance);
    if (target) apply();
}

// A release during the disabled time is not seen here, and a stale entry would turn the next
// one-finger drag into a pinch.
void TouchOrbit::onDisable() { owned_.clear(); }

void TouchOrbit::lateUpdate() {
    if (!target) return;
    UiSystem* ui = UiSystem::of(engine());
    // Drags scale with the window so a swipe across the screen turns as far on any size.
    float perPixel = degreesPerPixel * 720.0f / float(engine().screenHeight());
    for (const PointerEvent& e : input().pointerEvents()) {
        if (e.type == PointerEvent::Type::Down) {
            if (!ui || !ui->pointerOnUi(e.id)) owned_[e.id] = e.position;
            continue;
        }
        auto it = owned_.find(e.id);
        if (it == owned_.end()) continue;
        if (e.type == PointerEvent::Type::Up) {
            owned_.erase(it);
            continue;
        }
        Vector2 before = it->second;
        if (owned_.size() == 1) {
            Vector2 d = e.position - before;
            // Dragging right swings the view right around the bus; dragging down looks from higher up.
            setAngles(yaw_ + d.x * perPixel, pitch_ + d.y * perPixel);
        } else {
            // Pinch: the first two fingers' span; spreading them brings the camera nearer.
            auto a = owned_.begin(), b = std::next(a);
            Vector2 other = (a->first == e.id ? b : a)->second;
            // Spreading from 100 to 200 pixels halves the distance. Spans of a pixel or less are
            // skipped, as the ratio would jump or divide by zero.
            float was = Vector2::distance(before, other), now = Vector2::distance(e.position, other);
            if (was > 1 && now > 1 && (a->first == e.id || b->first == e.id))
                distance = Mathf::clamp(distance * was / now, minDistance, maxDistance);
        }
        // Stored for a third finger too, so that a later drag with it starts without a jump.
        it->second = e.position;
    }
    float wheel = input().scrollDelta();
    if (wheel != 0) distance = Mathf::clamp(distance - wheel * wheelStep, minDistance, maxDistance);
    apply();
}

void TouchOrbit::apply() {
    Quaternion r = Quaternion::euler(pitch_, yaw_, 0);
    transform().setPositionAndRotation(pivotPoint() - r * Vector3::forward() * distance, r);
}

}  // namespace pv
