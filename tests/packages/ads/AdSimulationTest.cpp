/*
 * Checks the two halves of the ad simulation: command-line options that override a scene's
 * settings, and a timeline that runs delayed work on its own worker thread. Options are parsed
 * into one shared overrides object, which is then laid over the scene's settings. Timeline work
 * runs only as the test advances the clock, so no real waiting is involved.
 */
#include <gtest/gtest.h>

#include <thread>

#include "packages/ads/AdSimulation.h"

using namespace pv;

namespace {

TEST(AdSimulation, CommandLineOptionsOverrideTheSceneValues) {
    struct Case {
        const char* arg;
        bool isAdOption;
        bool error;
    };
    const Case cases[] = {
        {"--ad-latency=0.25", true, false}, {"--ad-fill=0.5", true, false},  {"--ad-fill=1.5", true, true},
        {"--ad-latency=-1", true, true},    {"--ad-seed=7", true, false},    {"--ad-no-autoclose", true, false},
        {"--ad-test-mode", true, false},    {"--ad-bogus=1", true, true},    {"--ad-fill=", true, true},
        {"--headless", false, false},
    };
    // The overrides outlive a test, so they are cleared before use and again at the end.
    adSimulationOverrides() = {};
    for (const auto& c : cases) {
        std::string error;
        // The return value says whether the argument is an ad option at all. A bad value or
        // unknown --ad- name still returns true and reports through error.
        EXPECT_EQ(parseAdSimulationOption(c.arg, &error), c.isAdOption) << c.arg;
        EXPECT_EQ(!error.empty(), c.error) << c.arg << ": " << error;
    }
    AdSimulationSettings scene;
    scene.loadLatency = 3;
    scene.fillRate = 0.1;
    scene.rewardedSeconds = 9;
    adSimulationOverrides().applyTo(scene);
    EXPECT_EQ(scene.loadLatency, 0.25);
    EXPECT_EQ(scene.fillRate, 0.5);  // the bad 1.5 left the good value
    EXPECT_EQ(scene.seed, 7u);
    EXPECT_FALSE(scene.autoClose);
    EXPECT_EQ(scene.rewardedSeconds, 9) << "what the command line does not give stays as the scene has it";
    EXPECT_EQ(adSimulationOverrides().testMode, true);
    adSimulationOverrides() = {};
}

TEST(AdSimulation, TimelineRunsDueWorkOnTheWorkerInOrder) {
    AdTimeline tl;
    std::vector<int> order;
    std::thread::id ranOn;
    tl.after(0.5, [&] { order.push_back(2); });
    tl.after(0.2, [&] {
        order.push_back(1);
        ranOn = std::this_thread::get_id();
        tl.after(0, [&] { order.push_back(11); });  // posted by due work, due at once: same advance
    });
    // Due at the same time as the entry that pushes 2, so the tie is settled by posting order.
    tl.after(0.5, [&] { order.push_back(3); });
    tl.advance(0.1);
    EXPECT_TRUE(order.empty());
    // The two advances add up to 0.2, which makes the second entry due.
    tl.advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 11}));
    EXPECT_EQ(ranOn, tl.workerThread());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    tl.advance(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
    EXPECT_EQ(tl.pending(), 0u);
}

}  // namespace
