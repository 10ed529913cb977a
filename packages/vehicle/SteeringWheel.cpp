#include "packages/vehicle/SteeringWheel.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace pv {

PV_COMPONENT(SteeringWheel) {
    t.field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed)
        .field("deadRadius", &SteeringWheel::deadRadius);
}

void SteeringWheel::setAngle(float degrees) {
    angle_ = Mathf::clamp(degrees, -maxAngle, maxAngle);
    applyVisual();
}

void SteeringWheel::release() {
    holder_ = -1;
    hasLast_ = false;
}

bool SteeringWheel::pointerAngle(Vector2 p, float& degrees) const {
    auto* rt = gameObject().getComponent<RectTransform>();
    auto c = rt ? rt->windowCenter() : std::nullopt;
    if (!c) return false;
    Vector2 d = p - *c;
    if (d.magnitude() < deadRadius) return false;
    // Window y points down, so this angle grows clockwise on screen.
    degrees = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    return true;
}

void SteeringWheel::onPointerDown(const PointerData& p) {
    if (holder_ >= 0) return;  // the first finger on it steers; later ones are ignored
    holder_ = p.id;
    hasLast_ = pointerAngle(p.position, lastPointer_);
}

void SteeringWheel::onPointerDrag(const PointerData& p) {
    if (p.id != holder_) return;
    float now;
    if (!pointerAngle(p.position, now)) {
        hasLast_ = false;  // crossing the middle would flip it half a turn
        return;
    }
    if (hasLast_) setAngle(angle_ + Mathf::deltaAngle(lastPointer_, now));
    lastPointer_ = now;
    hasLast_ = true;
}

void SteeringWheel::onPointerUp(const PointerData& p) {
    if (p.id == holder_) release();
}

void SteeringWheel::update() {
    if (holder_ >= 0 || angle_ == 0) return;
    // Springs back in real time, so the wheel behaves the same under any time scale.
    setAngle(Mathf::moveTowards(angle_, 0, returnSpeed * time().unscaledDeltaTime));
}

void SteeringWheel::onDisable() {
    release();
    setAngle(0);
}

void SteeringWheel::applyVisual() {
    // A positive z rotation turns an element anticlockwise on screen.
    transform().setLocalRotation(Quaternion::euler(0, 0, -angle_));
}

}  // namespace pv
