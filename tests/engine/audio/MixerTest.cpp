/*
 * Drives the audio mixer by hand: the tests build sources in a headless app, pull blocks of
 * interleaved stereo frames out of AudioSystem::mix and compare them with sums worked out
 * beforehand. The fixture turns virtual playback off, so playback moves on through these mix
 * calls; two tests turn it on to see clips end by frame time alone. Listener settings and
 * positions are changed on the main thread and followed by a step before mixing, because a frame
 * carries them over to the mixer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// A clip of constant value, easy to add up.
AudioClipPtr flat(float value, int frames, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "flat";
    c->sampleRate = rate;
    c->samples.assign(size_t(frames), value);
    return c;
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.step();
        mixer = app.engine().system<AudioSystem>();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use mixer
        // without checking it again.
        ASSERT_NE(mixer, nullptr);
        mixer->setVirtualPlayback(false);  // these tests are the device
    }
    AudioSource* source(AudioClipPtr clip = nullptr, bool loop = false) {
        SceneObject* o = app.engine().createObject("Speaker");
        // The object is hidden while the source is set up, so clip, loop and playOnAwake are in
        // place before it is first shown. Shown earlier, it would wake with its default settings.
        o->setActive(false);
        auto* s = o->addComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        s->playOnAwake = false;
        o->setActive(true);
        return s;
    }
    // Mixes n frames and returns the left channel.
    std::vector<float> left(int n) {
        // Filled with 99, far outside -1..1, so that frames the mixer left unwritten or merely
        // added to cannot pass for silence.
        std::vector<float> buf(size_t(n) * 2, 99.0f);
        mixer->mix(buf.data(), n, 48000);
        std::vector<float> l(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) l[size_t(i)] = buf[size_t(i) * 2];
        return l;
    }
    HeadlessApp app;
    AudioSystem* mixer = nullptr;
};

TEST_F(MixerTest, OverlappingOneShotsSumAndEachEndsOnItsOwn) {
    AudioSource* s = source();
    s->volume = 0.5f;
    s->playOneShot(flat(0.2f, 100));
    // The second argument multiplies the source's volume. Frame 10 holds both shots, 0.5 * 0.2 +
    // 0.5 * 2 * 0.2 = 0.3; frame 75 only the 100-frame one, 0.1; frame 110 lies past both.
    s->playOneShot(flat(0.2f, 50), 2.0f);
    EXPECT_TRUE(s->isPlaying());
    auto l = left(120);
    EXPECT_NEAR(l[10], 0.5f * 0.2f + 0.5f * 2 * 0.2f, 1e-5f);
    EXPECT_NEAR(l[75], 0.5f * 0.2f, 1e-5f) << "the short one has ended";
    EXPECT_EQ(l[110], 0.0f);
    app.step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(MixerTest, ListenerVolumeZeroSilencesEverything) {
    AudioSource* s = source(flat(0.5f, 1000), true);
    s->play();
    AudioListener::volume = 0;
    app.step();  // the frame publishes the new volume
    for (float v : left(64)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(s->isPlaying()) << "silenced, not stopped";
    AudioListener::volume = 1;
    app.step();
    EXPECT_NEAR(left(1)[0], 0.5f, 1e-5f);
}

TEST_F(MixerTest, LoopWrapsAndStopEndsIt) {
    auto ramp = std::make_shared<AudioClip>();
    // The sample rate stays at the clip's default. The expected values need it to equal the 48000
    // that left() mixes at, one sample to a frame.
    ramp->samples = {0.1f, 0.2f, 0.3f, 0.4f};
    AudioSource* s = source(ramp, true);
    s->play();
    auto l = left(10);
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(l[size_t(i)], want[i], 1e-6f) << i;
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    for (float v : left(8)) EXPECT_EQ(v, 0.0f);
}

TEST_F(MixerTest, ClipEndsOnTimeWithoutADeviceToo) {
    mixer->setVirtualPlayback(true);
    AudioSource* s = source(flat(0.3f, 4800));  // a tenth of a second
    s->play();
    // Frames are a sixtieth of a second: five make 0.083 s, short of the clip's 0.1 s, and seven
    // make 0.117 s, past it.
    app.step(5);
    EXPECT_TRUE(s->isPlaying());
    app.step(2);
    EXPECT_FALSE(s->isPlaying());
}

// A clip whose samples are made on first read, counting how often they were made.
int g_made = 0;
AudioClipPtr madeLater(float value, int frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = "later";
    // The length has to be given here because samples is still empty: 4800 frames at 48000 a
    // second make the 0.1 s the test expects.
    c->frames = size_t(frames);
    c->synth = [value, frames](std::vector<float>& out) {
        ++g_made;
        out.assign(size_t(frames), value);
    };
    return c;
}

TEST_F(MixerTest, AClipMadeLaterKeepsItsLengthAndIsMadeOnlyForADevice) {
    // The counter is shared by the whole file, so it starts from zero here.
    g_made = 0;
    mixer->setVirtualPlayback(true);
    AudioSource* s = source(madeLater(0.3f, 4800));  // a tenth of a second
    EXPECT_FLOAT_EQ(s->clip->length(), 0.1f);
    s->play();
    app.step(5);
    EXPECT_TRUE(s->isPlaying());
    app.step(2);
    EXPECT_FALSE(s->isPlaying()) << "ends on time without its samples";
    EXPECT_EQ(g_made, 0) << "nothing mixed, nothing made";

    // Started before the device's first mix: made on the main thread at the next frame.
    s->play();
    mixer->setVirtualPlayback(false);
    app.step();
    EXPECT_EQ(g_made, 1);
    for (float v : left(4)) EXPECT_NEAR(v, 0.3f, 1e-6f);
    s->play();  // played again: made once only
    for (float v : left(4)) EXPECT_NEAR(v, 0.3f, 1e-6f);
    EXPECT_EQ(g_made, 1);
}

TEST_F(MixerTest, ResamplesAndClampsAndPauses) {
    // A clip at half the device rate lasts twice as many device frames, interpolated between samples.
    auto slow = std::make_shared<AudioClip>();
    slow->sampleRate = 24000;
    // Each device frame moves half a sample. Frame 1 reads halfway between 0.0 and 0.8, giving
    // 0.4; frame 2 reads 0.8; three samples fill about six frames, so frame 7 is silent.
    slow->samples = {0.0f, 0.8f, 0.8f};
    AudioSource* a = source(slow);
    a->play();
    auto l = left(8);
    EXPECT_NEAR(l[1], 0.4f, 1e-5f);
    EXPECT_NEAR(l[2], 0.8f, 1e-5f);
    EXPECT_EQ(l[7], 0.0f);
    // Loud overlapping sources never leave -1..1.
    AudioSource* b = source(flat(0.9f, 100));
    b->play();
    b->playOneShot(flat(0.9f, 100));
    // The slow clip is over by now, so this is 0.9 + 0.9 = 1.8 held to 1. The same value after
    // unPause shows that clip and one-shot both came back, as one alone would give 0.9.
    EXPECT_FLOAT_EQ(left(1)[0], 1.0f);
    b->pause();
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(left(1)[0], 0.0f);
    b->unPause();
    EXPECT_FLOAT_EQ(left(1)[0], 1.0f);
}

TEST_F(MixerTest, HiddenSourceStopsAndPlayOnAwakePlaysWhenShown) {
    AudioSource* s = source(flat(0.25f, 48000), true);
    // Set while the object is already showing, so it takes effect only at the next time it is
    // shown.
    s->playOnAwake = true;
    s->gameObject().setActive(false);
    s->play();
    EXPECT_FALSE(s->isPlaying()) << "a hidden source stays silent";
    s->gameObject().setActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(left(1)[0], 0.0f);
}

TEST_F(MixerTest, GlobalPauseHoldsPlayback) {
    AudioSource* s = source(flat(0.5f, 10));
    s->play();
    AudioListener::pause = true;
    app.step();
    // These 20 frames are twice the clip's length. Had the pause let playback run on, nothing
    // would be left for the second mix, where frame 9 must still be the clip's last sample.
    EXPECT_EQ(left(20)[0], 0.0f);
    AudioListener::pause = false;
    app.step();
    auto l = left(20);
    EXPECT_NEAR(l[9], 0.5f, 1e-6f) << "it resumes where it was held";
    EXPECT_EQ(l[10], 0.0f);
}

TEST_F(MixerTest, SpatialSourceFadesWithDistanceAndPans) {
    SceneObject* cam = app.engine().createObject("Camera");
    cam->addComponent<AudioListener>();
    AudioSource* s = source(flat(0.5f, 1000), true);
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->transform().setPosition({4, 0, 0});  // to the right, four times the near distance
    s->play();
    app.step();
    std::vector<float> buf(2);
    mixer->mix(buf.data(), 1, 48000);
    EXPECT_LT(buf[0], 0.01f);
    // The gain falls as minDistance over distance, 1 / 4, and a source fully to the right gets a
    // factor of sqrt(2) on that side: 0.5 / 4 * 1.414 = 0.177.
    EXPECT_NEAR(buf[1], 0.5f / 4 * std::sqrt(2.0f), 1e-4f);
}

}  // namespace
