#pragma once
// One input the autopilot gives, exactly as a player's device would give it: a gamepad axis
// ("steer", "throttle", "brake"), a key ("space" is the handbrake) or a finger on the screen.
// Recordings store these one a line with the frame that first sees them, so a replay can feed
// the same input at the same frame.
#include <cstdint>
#include <string>

#include "engine/platform/Input.h"

namespace pv {

struct AutopilotInput {
    enum class Kind { Axis, Key, Pointer };
    Kind kind = Kind::Axis;
    std::string name;   // axis or key name
    float value = 0;    // axis value; keys: 1 down, 0 up
    PointerEvent pointer;

    static AutopilotInput axis(const std::string& name, float value);
    static AutopilotInput key(const std::string& name, bool down);
    static AutopilotInput touch(PointerEvent::Type type, int id, Vector2 at);

    // Hands it to the engine's input, as the player or the runner does between frames.
    void applyTo(Input& input) const;
    // "axis steer 0.25", "key space down", "pointer down 11 640 360" (numbers round-trip exactly).
    std::string text() const;
    static bool parse(const std::string& text, AutopilotInput& out);
    bool operator==(const AutopilotInput& o) const;
};

}  // namespace pv
