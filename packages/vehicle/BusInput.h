#pragma once
// The four values a driver gives a bus, whoever the driver is: the on-screen controls, the
// keyboard or gamepad, the autopilot or a recording. Throttle and brake 0..1, steer -1..1 (+ right).

namespace pv {

struct BusInput {
    float steer = 0;
    float throttle = 0;
    float brake = 0;
    bool handbrake = false;

    bool operator==(const BusInput&) const = default;
};

}  // namespace pv
