// End to end through the binary's headless script runner: from the menu into a parking level and
// back; parking level 1 from its intro flight to the next level, driven with the keyboard; and a
// crash into the barriers behind the start.
#include <gtest/gtest.h>

#include "tests/support/RunBinary.h"

namespace {

// The choices made in the menu are followed into the level. Two CarChangeNext calls bring Cars to
// 2, so Bus2 must be active there and Bus0 not; level 3 goes through Parking to the label and to
// Level03.
TEST(ParkingScript, FromTheMenuIntoLevelThreeWithTheChosenBusAndHome) {
    // The adjacent literals join into one string, so each command needs its own \n, or two of them
    // would run together on one line. The waits are part of the test: 9 s covers the 5 s
    // interstitial and the load yet still finds the flight camera on, and 8 s more must see it
    // off.
    auto r = pv::test::runHeadlessScript(
        "set int Privacy 1\n"
        "set int BuyParkingMode 1\n"
        "set int LevelCompletedparking 3\n"
        "set int Car3 1\n"
        "seconds 4\n"
        "expect scene MainMenu\n"
        "call gui.OnGarrage\n"
        "call gui.CarChangeNext\n"
        "frames 2\n"
        "call gui.CarChangeNext\n"
        "frames 2\n"
        "expect int Cars 2\n"
        "call gui.SelectParking\n"
        "expect int Mode 2\n"
        "call gui.SelectParkingLevel 3\n"
        "expect int Parking 3\n"
        "# The loading bar shows an interstitial half way (5 s), then loads the level.\n"
        "seconds 9\n"
        "expect scene SampleScene 2\n"
        "expect text @Gamemanager.leverNum 3\n"
        "expect active Levels/Level03\n"
        "expect active Bus2\n"
        "expect inactive Bus0\n"
        "expect active Levels/Level03/FlyBy/FlyCam\n"
        "seconds 8\n"
        "expect inactive Levels/Level03/FlyBy/FlyCam\n"
        "expect active @Gamemanager.panelGamePlay\n"
        "tap GamePlay/HUD/Pause\n"
        "expect active @Gamemanager.panelGamePaus\n"
        "# The pause shows an interstitial (5 s): the panel takes taps once it has gone.\n"
        "seconds 6\n"
        "tap Panels/Pause/Card/Home\n"
        "# The tap asks for an interstitial: the game (the scene load too) waits behind it for 5 s.\n"
        "seconds 6\n"
        "expect scene MainMenu\n");
    // The streamed output is printed only on failure, where it is the way to find the step that
    // went wrong.
    EXPECT_TRUE(r.passed()) << r.output;
}

// The win is checked through what it stores as well as what it shows: LevelCompletedparking starts
// at 1 and must become 2, while Parking moves to 2 only after Next is tapped.
TEST(ParkingScript, LevelOneFromTheFlightToTheNextLevel) {
    // A key command names the key first and then its new state, so "key up down" presses the up
    // arrow and "key up up" lets it go 8 s later. Cash and coins are not set here, so the expected
    // 15 also depends on what they hold at the start.
    auto r = pv::test::runHeadlessScript(
        "set int Parking 1\n"
        "set int LevelCompletedparking 1\n"
        "call Gamemanager.clickReset\n"
        "frames 2\n"
        "expect scene SampleScene 2\n"
        "expect text @Gamemanager.leverNum 1\n"
        "expect active @Gamemanager.SkipPanel\n"
        "expect inactive @Gamemanager.panelGamePlay\n"
        "tap Panels/SkipPanel/Skip\n"
        "expect active @Gamemanager.panelGamePlay\n"
        "expect inactive Levels/Level01/FlyBy/FlyCam\n"
        "key up down\n"
        "seconds 8\n"
        "key up up\n"
        "expect log Level Completed Was ==== 1\n"
        "expect active @Gamemanager.panelGameCompleat\n"
        "expect active @Gamemanager.fireWork\n"
        "expect int LevelCompletedparking 2\n"
        "expect int Cash 15\n"
        "expect int coins 15\n"
        "expect text @Gamemanager.coincmpletetext 15\n"
        "tap Panels/Complete/Card/Next\n"
        "# The tap asks for an interstitial: the game (the scene load too) waits behind it for 5 s.\n"
        "seconds 6\n"
        "expect int Parking 2\n"
        "expect text @Gamemanager.leverNum 2\n"
        "expect active Levels/Level02\n"
        "expect inactive Levels/Level01\n",
        "SampleScene 2");
    EXPECT_TRUE(r.passed()) << r.output;
}

// The script never sets LevelCompletedparking, so the 0 expected near the end shows that a crash
// records no progress.
TEST(ParkingScript, ReversingIntoTheBarriersFailsTheLevel) {
    // The flight is skipped by a direct call here, not by a tap on the button. The checks follow
    // the order of the failure: the play panel is already gone when the key is released, and the
    // fail panel is looked for 2.2 s later.
    auto r = pv::test::runHeadlessScript(
        "set int Parking 1\n"
        "call Gamemanager.clickReset\n"
        "frames 2\n"
        "call Gamemanager.SkipCameraAnim\n"
        "key down down\n"
        "seconds 6\n"
        "key down up\n"
        "expect log collide with Barrier\n"
        "expect inactive @Gamemanager.panelGamePlay\n"
        "seconds 2.2\n"
        "expect active @Gamemanager.panelGamefail\n"
        "expect inactive @Gamemanager.skipbtn\n"
        "expect int LevelCompletedparking 0\n"
        "tap Panels/Fail/Card/Home\n"
        "# The tap asks for an interstitial: the game (the scene load too) waits behind it for 5 s.\n"
        "seconds 6\n"
        "expect scene MainMenu\n",
        "SampleScene 2");
    EXPECT_TRUE(r.passed()) << r.output;
}

}  // namespace
