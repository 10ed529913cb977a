// The audio queue: the mixer is asked for what the device will need, and no more.
#include "app/player/AudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pv {
namespace {

TEST(AudioOutput, TopsTheQueueUpToAFewFramesAheadOnly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent device: a real queue without a sound card
    AudioOutput out;
    std::string error;
    if (!out.open(&error)) GTEST_SKIP() << error;
    int asked = 0, calls = 0;
    auto mix = [&](float* s, int frames, int rate) {
        EXPECT_EQ(rate, AudioOutput::kRate);
        for (int i = 0; i < frames * 2; ++i) s[i] = 0.0f;
        asked += frames;
        ++calls;
    };
    out.pump(mix);
    EXPECT_NEAR(asked, int(out.aheadSeconds * AudioOutput::kRate), 1);
    int first = asked;
    out.pump(mix);  // straight after: the queue is still full enough
    EXPECT_LE(asked - first, AudioOutput::kRate / 100);
    out.close();
    EXPECT_FALSE(out.isOpen());
    out.pump(mix);  // closed: nothing is asked
    EXPECT_LE(calls, 2);
}

TEST(AudioOutput, NoDeviceSaysSoAndStaysClosed) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioOutput out;
    std::string error;
    EXPECT_FALSE(out.open(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(out.isOpen());
    int calls = 0;
    out.pump([&](float*, int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pv
