#pragma once
// Frame time. deltaTime is the frame's time scaled by timeScale (and fixedDeltaTime inside a fixed
// step); no fixed step runs while timeScale is 0.
#include <cstdint>

namespace pv {

class Time {
public:
    float deltaTime = 0;           // scaled, this frame
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // game time per physics step
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // a stall never fast-forwards more than this
    double time = 0;               // scaled seconds since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
    // This frame's length in frames of 1/60 s (unscaled): 1 at 60 fps, 3 at 20 fps. Steps the game
    // takes "per frame" were tuned at 60 fps; scaled by this they keep their pace in seconds at any
    // frame rate, and at fixed 1/60 s frames they are exactly what they were.
    float frames60 = 1;
    bool inFixedStep = false;
    // Interpolation factor between the last two physics steps, for drawing.
    float fixedAlpha = 1.0f;
};

}  // namespace pv
