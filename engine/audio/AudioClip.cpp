#include "engine/audio/AudioClip.h"

namespace pv {

const std::vector<float>& AudioClip::data() const {
    if (synth) {
        // Making the samples fills in what the clip always stood for; to its readers it never changed.
        std::call_once(*synthOnce_, [this] {
            auto& out = const_cast<std::vector<float>&>(samples);
            synth(out);
            out.resize(frames);
        });
    }
    return samples;
}

}  // namespace pv
