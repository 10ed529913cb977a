// End to end through the binary's headless script runner: from boot into the menu, its reward
// button pays 100 cash for each rewarded video watched, once each.
#include <gtest/gtest.h>

#include "tests/support/RunBinary.h"

namespace {

TEST(RewardScript, MenuRewardButtonPaysOncePerWatchedVideo) {
    auto r = pv::test::runHeadlessScript(
        "seconds 4\n"
        "expect scene MainMenu\n"
        "call gui.reardedvideo\n"
        "seconds 6\n"
        "expect log HandleRewardedAdRewarded event received. Give Reward To User\n"
        "expect int Cash 100\n"
        "seconds 2\n"
        "call gui.reardedvideo\n"
        "seconds 6\n"
        "expect int Cash 200\n"
        "expect field gui.showrewarded false\n"
        "seconds 8\n"
        "expect int Cash 200\n");
    EXPECT_TRUE(r.passed()) << r.output;
}

}  // namespace
