/*
 * Collects frame timings and turns them into an exit report and a live overlay. add() stores each
 * sample for the percentiles and also feeds a short window that overlay() averages and then
 * clears. sceneShown() takes the latest stored sample as the time of the frame that showed the
 * scene, so add() must come first for that frame.
 */
#include "app/player/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pv {

TimingSummary summarise(std::vector<double> s) {
    TimingSummary t;
    if (s.empty()) return t;
    std::sort(s.begin(), s.end());
    // Picks an actual sample, with no interpolation: of 10 sorted values the median is index 4 and
    // p99 is index 9, the largest.
    auto rank = [&](double p) { return s[size_t(std::clamp(std::ceil(p * double(s.size())) - 1, 0.0, double(s.size() - 1)))]; };
    t.median = rank(0.5);
    t.p99 = rank(0.99);
    return t;
}

FrameStats::FrameStats() {
    // Room for 16384 frames, so that growing the vectors does not disturb the timings before then.
    cpu_.reserve(1 << 14);
    frame_.reserve(1 << 14);
    DrawUI box;
    box.kind = DrawUI::Kind::Image;
    box.color = {0, 0, 0, 0.6f};
    DrawUI text;
    text.kind = DrawUI::Kind::Text;
    text.align = 3;  // middle left
    text.fontSize = 16;
    text.color = {1, 1, 0.6f, 1};
    text.text = "measuring...";
    // overlay() addresses these by index: 0 is the box, 1 the text on top of it.
    overlay_ = {box, text};
}

void FrameStats::add(double cpuMs, double frameMs, int drawCalls) {
    cpu_.push_back(cpuMs);
    frame_.push_back(frameMs);
    windowCpu_ += cpuMs;
    windowFrame_ += frameMs;
    ++windowFrames_;
    drawCalls_ = drawCalls;
}

void FrameStats::sceneShown(const std::string& scene, double msSinceStart) {
    const double ms = frame_.empty() ? 0 : frame_.back();
    if (ms > longest_) longest_ = ms, longestScene_ = scene;
    // The first scene of a run has no predecessor and is not counted as a load.
    if (!lastScene_.empty() && scene != lastScene_) loadFrames_.emplace_back(scene, ms);
    lastScene_ = scene;
    // Quick way out while the newest scene stays on screen; the loop below catches a return to an
    // earlier one.
    if (scene.empty() || (!firstSceneFrames_.empty() && firstSceneFrames_.back().first == scene)) return;
    for (const auto& [name, ms] : firstSceneFrames_)
        if (name == scene) return;
    firstSceneFrames_.emplace_back(scene, msSinceStart);
}

std::string FrameStats::report() const {
    TimingSummary c = cpu(), f = frame();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "frames %zu: frame time median %.2f ms, p99 %.2f ms; cpu median %.2f ms, p99 %.2f ms\n",
                  count(), f.median, f.p99, c.median, c.p99);
    std::string out = buf;
    if (!startStages_.empty()) {
        out += "start-up, after the program started:";
        for (const auto& [stage, ms] : startStages_) {
            std::snprintf(buf, sizeof buf, " %s %.0f ms,", stage.c_str(), ms);
            out += buf;
        }
        // Overwrites the trailing comma of the last entry.
        out.back() = '\n';
    }
    if (firstSceneFrames_.empty()) return out;
    out += "first frame of each scene after the program started:";
    for (const auto& [name, ms] : firstSceneFrames_) {
        std::snprintf(buf, sizeof buf, " %s %.0f ms,", name.c_str(), ms);
        out += buf;
    }
    out.back() = '\n';
    std::snprintf(buf, sizeof buf, "longest frame %.1f ms (%s)", longest_, longestScene_.c_str());
    out += buf;
    if (!loadFrames_.empty()) out += "; frames that opened a scene:";
    for (const auto& [name, ms] : loadFrames_) {
        std::snprintf(buf, sizeof buf, " %s %.1f ms,", name.c_str(), ms);
        out += buf;
    }
    if (out.back() == ',') out.pop_back();
    out += '\n';
    return out;
}

const std::vector<DrawUI>& FrameStats::overlay(int width) {
    // Waits for half a second of accumulated frame time: 30 frames totalling 500 ms show as 16.67
    // ms and 60 fps.
    if (windowFrame_ >= 500 && windowFrames_ > 0) {
        double ms = windowFrame_ / windowFrames_;
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.0f fps  %.2f ms  cpu %.2f ms  %d draws", ms > 0 ? 1000.0 / ms : 0.0, ms,
                      windowCpu_ / windowFrames_, drawCalls_);
        overlay_[1].text = buf;
        windowCpu_ = windowFrame_ = 0;
        windowFrames_ = 0;
    }
    // Leaves 8 pixels on either side: a 300-pixel target gets a 284-pixel box.
    float w = std::min(float(width) - 16, 420.0f);
    overlay_[0].x = overlay_[1].x = 8, overlay_[0].y = overlay_[1].y = 8;
    overlay_[0].w = w, overlay_[0].h = 28;
    overlay_[1].x = 16, overlay_[1].w = w - 16, overlay_[1].h = 28;
    return overlay_;
}

}  // namespace pv
