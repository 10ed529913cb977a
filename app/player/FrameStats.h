#pragma once
// Frame timing of a run: CPU time (engine frame plus issuing the GL calls) and whole-frame time,
// as median and 99th percentile, and the F3 / --stats overlay built from them.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace pv {

struct TimingSummary {
    double median = 0, p99 = 0;  // milliseconds
};
// Nearest-rank percentiles; empty input gives zeros.
TimingSummary summarise(std::vector<double> samplesMs);

class FrameStats {
public:
    FrameStats();
    void add(double cpuMs, double frameMs, int drawCalls);
    // Headless runners: runs one frame and adds its time as both figures (nothing else is done).
    template <class F>
    void timeFrame(F&& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        add(ms, ms, 0);
    }
    // The scene a frame showed, `msSinceStart` after the program started: the first frame of each
    // scene is kept (the time to the first menu frame, for one), and so are the longest frame and
    // the frames that opened a scene (a load happens in the frame that first shows its scene).
    void sceneShown(const std::string& scene, double msSinceStart);
    // A step of the start-up done `msSinceStart` after the program started (the window, the
    // renderer, the first frame), printed in the report in the order given.
    void startStage(const char* stage, double msSinceStart) { startStages_.emplace_back(stage, msSinceStart); }
    size_t count() const { return cpu_.size(); }
    TimingSummary cpu() const { return summarise(cpu_); }
    TimingSummary frame() const { return summarise(frame_); }
    // Lines printed at exit: the timings, then when each scene first showed.
    std::string report() const;
    // A text box in the top-left corner of a target `width` pixels wide; refreshed twice a second.
    const std::vector<DrawUI>& overlay(int width);

private:
    std::vector<double> cpu_, frame_;
    std::vector<std::pair<std::string, double>> firstSceneFrames_, startStages_;
    std::vector<std::pair<std::string, double>> loadFrames_;  // scene opened, that frame's time
    std::string lastScene_, longestScene_;
    double longest_ = 0;
    std::vector<DrawUI> overlay_;
    double windowCpu_ = 0, windowFrame_ = 0;
    int windowFrames_ = 0, drawCalls_ = 0;
};

}  // namespace pv
