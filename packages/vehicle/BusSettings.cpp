/*
 * Pairs each tuning value's scene name with a pointer to its member, so code holding a BusSettings
 * can read or write a value by name without knowing the struct.
 */
#include "packages/vehicle/BusSettings.h"

namespace pv {

std::span<const BusSettings::Field> BusSettings::fields() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    // The list is kept in step with the struct by hand: a member added there without a row here
    // still compiles, but cannot be found by name.
    static const Field all[] = {
        {"mass", &BusSettings::mass},
        {"maxSpeed", &BusSettings::maxSpeed},
        {"maxReverseSpeed", &BusSettings::maxReverseSpeed},
        {"motorForce", &BusSettings::motorForce},
        {"enginePower", &BusSettings::enginePower},
        {"brakeForce", &BusSettings::brakeForce},
        {"handbrakeForce", &BusSettings::handbrakeForce},
        {"engineBraking", &BusSettings::engineBraking},
        {"rollingResistance", &BusSettings::rollingResistance},
        {"dragArea", &BusSettings::dragArea},
        {"reverseDelay", &BusSettings::reverseDelay},
        {"centerOfMassHeight", &BusSettings::centerOfMassHeight},
        {"steerAngle", &BusSettings::steerAngle},
        {"highSpeedSteerAngle", &BusSettings::highSpeedSteerAngle},
        {"highSpeedSteerAngleAtSpeed", &BusSettings::highSpeedSteerAngleAtSpeed},
        {"steerSpeed", &BusSettings::steerSpeed},
        {"springRate", &BusSettings::springRate},
        {"damperRate", &BusSettings::damperRate},
        {"maxSuspensionForce", &BusSettings::maxSuspensionForce},
        {"tyreGrip", &BusSettings::tyreGrip},
        {"wheelBase", &BusSettings::wheelBase},
        {"track", &BusSettings::track},
        {"wheelRadius", &BusSettings::wheelRadius},
    };
    return all;
}

}  // namespace pv
