#pragma once
// The game's scenes and how "Mode" picks the gameplay scene.
namespace pv::Scenes {

inline constexpr const char* Boot = "Boot";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* Career = "SampleScene 1";    // "Mode" 1
inline constexpr const char* Parking = "SampleScene 2";   // "Mode" 2
inline constexpr const char* FreeRide = "SampleScene 3";  // "Mode" 3

// The gameplay scene of a "Mode" value; nullptr for any other value.
constexpr const char* forMode(int mode) {
    switch (mode) {
        case 1: return Career;
        case 2: return Parking;
        case 3: return FreeRide;
        default: return nullptr;
    }
}

}  // namespace pv::Scenes
