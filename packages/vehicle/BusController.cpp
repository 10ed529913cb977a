#include "packages/vehicle/BusController.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/RigidBody.h"
#include "packages/vehicle/Wheel.h"

namespace pv {

PV_COMPONENT(BusController) {
    t.field("mass", &BusController::mass)
        .field("maxSpeed", &BusController::maxSpeed)
        .field("steerAngle", &BusController::steerAngle)
        .field("highSpeedSteerAngle", &BusController::highSpeedSteerAngle)
        .field("highSpeedSteerAngleAtSpeed", &BusController::highSpeedSteerAngleAtSpeed);
}

void BusController::setInput(float throttle, float brake, float steer, bool handbrake) {
    throttle_ = throttle;
    brake_ = brake;
    steer_ = steer;
    handbrake_ = handbrake;
}
float BusController::forwardSpeed() const { return 0; }
float BusController::currentMaxSteerAngle() const { return steerAngle; }
void BusController::onStart() {}
void BusController::physicsUpdate() {}
void BusController::lateUpdate() {}
void BusController::makeDefaultWheels() {}

}  // namespace pv
