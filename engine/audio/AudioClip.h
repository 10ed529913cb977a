#pragma once
// A sound as mono float samples (-1..1), made by code in content/procedural.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pv {

// Its length is known when it is made; its samples may be made later, the first time something
// reads them (a headless run mixes nothing, so a long tune is never synthesised there).
struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    // Set at once, or filled by `synth` on the first data() with `frames` samples.
    std::vector<float> samples;
    std::function<void(std::vector<float>&)> synth;
    size_t frames = 0;

    // The samples, made first if they are still to be made. Safe from any thread.
    const std::vector<float>& data() const;
    bool made() const { return !synth || samples.size() == frames; }
    size_t frameCount() const { return synth ? frames : samples.size(); }
    float length() const { return sampleRate > 0 ? float(frameCount()) / float(sampleRate) : 0.0f; }

private:
    std::shared_ptr<std::once_flag> synthOnce_ = std::make_shared<std::once_flag>();
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pv
