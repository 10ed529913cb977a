#pragma once
// A sound as mono float samples (-1..1), made by code in content/procedural.
#include <memory>
#include <string>
#include <vector>

namespace pv {

struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    std::vector<float> samples;
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pv
