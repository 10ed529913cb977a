/*
 * Builds sounds from JSON descriptions with Assets::sound and measures the samples that come back.
 * A table pairs descriptions with expected lengths, and one parameterised test checks each row for
 * length, level and a smooth ending or loop. Separate tests cover the volume and rate settings and
 * descriptions that must throw EngineError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

using namespace pv;

namespace {

struct SoundCase {
    const char* desc;
    float seconds;    // expected length
    float tolerance;  // loops round to whole cycles
    bool loops;
};

const SoundCase kSounds[] = {
    {R"({"type": "tone", "frequency": 880, "duration": 0.25})", 0.25f, 0.001f, false},
    {R"({"type": "tone", "waveform": "saw", "duration": 1.5, "rate": 22050})", 1.5f, 0.001f, false},
    {R"({"type": "noise", "duration": 0.4})", 0.4f, 0.001f, false},
    {R"({"type": "chord", "notes": [60, 64, 67, 72], "duration": 2, "arpeggio": 0.1})", 2.0f, 0.001f, false},
    {R"({"type": "jingle"})", 0.12f * 4 + 0.9f, 0.001f, false},
    {R"({"type": "engine", "frequency": 42, "duration": 2})", 2.0f, 1.0f / 42, true},
    {R"({"type": "horn"})", 0.8f, 0.001f, false},
    {R"({"type": "coin"})", 0.4f, 0.001f, false},
    {R"({"type": "crash", "duration": 1.2})", 1.2f, 0.001f, false},
    {R"({"type": "click"})", 0.03f, 0.001f, false},
    {R"({"type": "pop"})", 1.2f, 0.001f, false},
    {R"({"type": "siren", "period": 1.5, "duration": 3})", 3.0f, 0.001f, true},
    {R"({"type": "music", "style": "menu", "bars": 2, "bpm": 120})", 4.0f, 0.001f, true},
    {R"({"type": "music", "style": "gameplay", "bars": 2, "bpm": 120})", 4.0f, 0.001f, true},
};

class EverySound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(EverySound, HasItsLengthAndIsClean) {
    const SoundCase& c = GetParam();
    AudioClipPtr s = Assets::sound(nlohmann::json::parse(c.desc));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->length(), c.seconds, c.tolerance);
    // The length is known before the samples are made, and they keep to it.
    const size_t frames = s->frameCount();
    const std::vector<float>& samples = s->data();
    EXPECT_EQ(samples.size(), frames);
    float peak = 0;
    for (float v : samples) {
        // This has to come before the peak: std::max(peak, NaN) returns peak, so a NaN sample
        // would otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.05f) << "not silent";
    EXPECT_LE(peak, 1.0f);
    if (c.loops) {
        // Where a loop joins itself it jumps no more than between ordinary neighbouring samples.
        float maxStep = 0;
        for (size_t i = 1; i < samples.size(); ++i)
            maxStep = std::max(maxStep, std::fabs(samples[i] - samples[i - 1]));
        EXPECT_LE(std::fabs(samples.front() - samples.back()), maxStep + 1e-4f);
    } else {
        EXPECT_LT(std::fabs(samples.back()), 0.05f) << "ends without a click";
    }
}

INSTANTIATE_TEST_SUITE_P(Procedural, EverySound, ::testing::ValuesIn(kSounds));

TEST(ProceduralSoundTest, VolumeSetsThePeakAndRateTheSampleRate) {
    // The nested pairs each start with a string, so nlohmann::json turns them into an object. The
    // kind is given under "sound" here, not "type".
    AudioClipPtr s = Assets::sound({{"sound", "horn"}, {"volume", 0.25}, {"rate", 16000}});
    float peak = 0;
    for (float v : s->data()) peak = std::max(peak, std::fabs(v));
    // Volume is the level of the loudest sample, not a factor on whatever peak the waveform
    // happens to have.
    EXPECT_NEAR(peak, 0.25f, 1e-4f);
    EXPECT_EQ(s->sampleRate, 16000);
}

TEST(ProceduralSoundTest, RejectsBadParameters) {
    // The music entry is rejected with values that are plausible one by one. At four beats a bar,
    // as in the table (2 bars at 120 bpm last 4 s), 64 bars at 40 bpm would last 384 s.
    const char* bad[] = {
        R"({"type": "tone", "frequency": 5})",
        R"({"type": "tone", "duration": 0})",
        R"({"type": "tone", "waveform": "organ"})",
        R"({"type": "chord", "notes": []})",
        R"({"type": "music", "bars": 64, "bpm": 40})",
        R"({"type": "horn", "volume": 2})",
        R"({"type": "coin", "pitch": 3})",
    };
    for (const char* d : bad) EXPECT_THROW(Assets::sound(nlohmann::json::parse(d)), EngineError) << d;
}

}  // namespace
