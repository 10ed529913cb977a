// The script runner in process, on the menu fixture (tests/data/scenes/Menu.json).
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "packages/ads/AdNetworks.h"
#include "tests/engine/scene/SceneProbe.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::app::ScriptRunner;

namespace {

// Result of one script. If parsing fails, status is -1, out holds the parse error instead of the
// runner's output, and frames is 0.
struct Outcome {
    int status;
    std::string out;
    int64_t frames;
};

// GoogleTest builds a new fixture for each test, so each starts with its own app and the Menu
// scene requested. Within one test, several calls to run() share that app.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installContent(app.engine(), std::string(PARVOLO_SOURCE_DIR) + "/tests/data");
        app.engine().scenes().loadScene("Menu");
    }
    // Uses a new ScriptRunner per call on the same engine, so counters, held keys and stored
    // values carry over from one script to the next while line numbers and frame counts start
    // again.
    Outcome run(const std::string& script) {
        std::ostringstream out;
        ScriptRunner r(app.engine(), out);
        std::string error;
        if (!r.parse(script, error)) return {-1, error, 0};
        int s = r.run();
        return {s, out.str(), r.framesRun()};
    }
    // Looks the probe up on each call instead of keeping a pointer. The scene must hold an object
    // named Receiver, as the result of findPath is used without a check.
    test::SceneProbe* receiver() { return app.engine().findPath("Receiver")->getComponent<test::SceneProbe>(); }
    test::HeadlessApp app;
};

}  // namespace

// One script goes through the commands and checks each by its effect on SceneProbe, the log or the
// store. The order matters, since later numbers build on earlier ones.
TEST_F(ScriptRunnerTest, EveryCommandDoesWhatItSays) {
    // Tracing the counter: Play adds 5, the tap through SceneProbe.target hits Play again and
    // makes 10, the locked button adds nothing, and Add 7 gives 17. SceneProbe.held reaches 10
    // because the frame of "key w down" counts along with the 9 frames after it, while the frame
    // of the release doesn't.
    Outcome r = run(R"(# comments and blank lines are skipped

expect scene Menu
expect text Canvas/Label Ready to go
expect text "Canvas/Label" "Ready to go"
frames 3
seconds 0.25
tap Canvas/Play
expect field SceneProbe.count 5
tap @SceneProbe.target
expect field SceneProbe.count 10
tap Canvas/Locked
expect field SceneProbe.count 10
expect interactable Canvas/Play
expect notinteractable Canvas/Locked
press Canvas/Horn
expect log Say: horn on
frames 5
release Canvas/Horn
expect log horn off
key back tap
expect log probe: back pressed
key w down
frames 9
key w up
expect field SceneProbe.held 10
online false
call SceneProbe.Net
expect log probe: offline
online true
call SceneProbe.Net
expect log probe: online
call SceneProbe.Add 7
expect field SceneProbe.count 17
call SceneProbe.Say two words
expect log Say: two words
call SceneProbe.Hit
expect field SceneProbe.calls 1
expect field SceneProbe.label ""
expect field SceneProbe.speed 0
expect field SceneProbe.flag false
expect field SceneProbe.target Canvas/Play
set int Cash 250
set float Volume 0.25
set string Name Big Bus
expect int Cash 250
expect float Volume 0.25
expect string Name Big Bus
expect missing Never
expect inactive Canvas/Panel
expect inactive @SceneProbe.items[0]
tap Canvas/Open
expect active Canvas/Panel
expect active @SceneProbe.items[1]
dump
)");
    EXPECT_EQ(r.status, ScriptRunner::Passed) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    // The dump lists its keys alphabetically, not in the order in which the script set them.
    EXPECT_NE(r.out.find(R"({"Cash":250,"Name":"Big Bus","Volume":0.25})"), std::string::npos) << r.out;
    // 1 to start, 3 + 15, two frames per tap (4 taps), one per press/release and key edge.
    EXPECT_EQ(r.frames, 1 + 3 + 15 + 8 + 2 + 5 + 2 + 1 + 9 + 1);
    // Reads the engine's own store, to show that "set" changed what the game sees and not a copy
    // inside the runner.
    EXPECT_EQ(app.engine().store().GetInt("Cash"), 250);
}

// A script plays the game a person plays: while a full-screen ad is up its taps and keys reach
// the ad only (the back key closes it once it may be closed), never the menu behind it.
TEST_F(ScriptRunnerTest, InputUnderAFullScreenAdReachesOnlyTheAd) {
    // Runs a game frame before the ad goes up, so the frame count taken below comes from a game
    // already under way.
    app.step(1);
    FullScreenAd ad;
    ad.network = "Pubra";
    ad.title = "Test interstitial";
    // The times are chosen around the script. The first back tap comes within a few frames, well
    // before the ad may be closed at 1 second; the second back press comes after 10 frames and a
    // further second, so it may close it. With 30 seconds to run and no automatic close, the ad
    // can't end by itself in between.
    ad.duration = 30;
    ad.closableAfter = 1;
    ad.autoClose = false;
    bool closed = false;
    ad.finished = [&](bool) { closed = true; };
    AdScreen& screen = AdNetworks::of(app.engine())->screen();
    ASSERT_TRUE(screen.present(ad));
    // Taken once the ad is showing, as the baseline for the check that the game stood still.
    const int64_t gameFrames = app.engine().time().frameCount;
    // If the early back tap closed the ad, the waiting that follows would run game frames and the
    // frame count check below would fail. The last line presses back without releasing it, which
    // leaves the key down for the next script.
    Outcome r = run(R"(tap Canvas/Play
key back tap
frames 10
expect field SceneProbe.count 0
seconds 1
key back down
)");
    EXPECT_EQ(r.status, ScriptRunner::Passed) << r.out;
    EXPECT_EQ(r.out.find("probe: back pressed"), std::string::npos) << "the game saw a key meant for the ad:\n" << r.out;
    EXPECT_TRUE(closed) << "the back key closes the ad once its close button is up";
    EXPECT_EQ(app.engine().time().frameCount, gameFrames) << "no game frame ran behind the ad";

    // The release comes first because the previous script left back held; without it the tap
    // wouldn't start from a key that is up. The count of 5 shows that the earlier tap on Play was
    // dropped, not saved up until the ad closed.
    Outcome after = run(R"(key back up
key back tap
tap Canvas/Play
expect field SceneProbe.count 5
)");
    EXPECT_EQ(after.status, ScriptRunner::Passed) << after.out;
    EXPECT_NE(after.out.find("probe: back pressed"), std::string::npos) << "the game has its keys again:\n" << after.out;
}

TEST_F(ScriptRunnerTest, FailedExpectationsPrintTheirLineAndTheScriptGoesOn) {
    Outcome r = run(R"(expect field SceneProbe.count 3
tap Canvas/Hidden
tap Canvas/Covered
tap Canvas/Nowhere
release Canvas/Horn
expect active Canvas/Panel
expect log never logged
expect scene Elsewhere
expect int Cash 1
expect text Canvas/Play Go
expect interactable Canvas/Label
tap @SceneProbe.spare
call SceneProbe.Add 2
expect field SceneProbe.count 2
)");
    EXPECT_EQ(r.status, ScriptRunner::Failed);
    // Each expected line is searched for with its newline, so extra words at the end of a message
    // also fail the test.
    for (const char* line : {
             "FAIL line 1: expected SceneProbe.count to be 3, it is 0",
             "FAIL line 2: tap Canvas/Hidden: the object is hidden",
             "FAIL line 3: tap Canvas/Covered: not hit-testable at (1040, 360), Canvas/Cover is on top",
             "FAIL line 4: tap Canvas/Nowhere: no object \"Canvas/Nowhere\"",
             "FAIL line 5: release Canvas/Horn: it is not pressed",
             "FAIL line 6: expected Canvas/Panel to be active, it is inactive",
             "FAIL line 7: no log line since the previous expect contains \"never logged\"",
             "FAIL line 8: expected scene \"Elsewhere\", it is \"Menu\"",
             "FAIL line 9: expected int Cash to be 1, it is 0",
             "FAIL line 10: expect text Canvas/Play: it has no Text",
             "FAIL line 11: expect interactable Canvas/Label: it has no Selectable",
             "FAIL line 12: tap @SceneProbe.spare: SceneProbe.spare is not set",
         })
        EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n--- got:\n" << r.out;
    EXPECT_EQ(r.out.find("FAIL line 14"), std::string::npos) << r.out;  // the script went on
    // Reads the probe directly, so this doesn't rest on the runner's own reporting. Exactly 2 also
    // shows that none of the failed taps added to the counter.
    EXPECT_EQ(receiver()->count, 2);
}

TEST_F(ScriptRunnerTest, ExpectLogLooksOnlyAtLinesSinceThePreviousExpect) {
    Outcome r = run(R"(call SceneProbe.Say one
call SceneProbe.Say two
expect log Say: one
expect log Say: two
expect log Say: one
call SceneProbe.Say three
expect scene Menu
expect log Say: three
)");
    EXPECT_EQ(r.status, ScriptRunner::Failed);
    EXPECT_NE(r.out.find("FAIL line 5:"), std::string::npos) << r.out;  // "one" was already matched
    EXPECT_NE(r.out.find("FAIL line 8:"), std::string::npos) << r.out;  // another expect came between
    EXPECT_EQ(r.out.find("FAIL line 4:"), std::string::npos) << r.out;
}

// A script that cannot be understood stops before the first frame, naming its line.
struct BadScript {
    // Becomes the end of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest allows there.
    const char* name;
    const char* text;
    // Compared as a whole, so any change to the wording of a parse error has to be made here too.
    const char* error;
};
// Doesn't build on ScriptRunnerTest: no scene is loaded, since parse() has to find these errors
// without one.
class ScriptRunnerBadTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptRunnerBadTest, IsRefusedWithItsLine) {
    test::HeadlessApp app;
    std::ostringstream out;
    ScriptRunner r(app.engine(), out);
    std::string error;
    EXPECT_FALSE(r.parse(std::string("frames 1\n") + GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
}

// The limits agree with each other: 1666666 seconds at 60 frames a second is 99999960 frames, just
// within the 100000000 allowed for "frames". FramesTooMany is one above that limit, and
// SetIntRange is above 2147483647. Components, operations, arguments and fields are checked while
// parsing, so a misspelt call is refused even if the script would reach it late. In the last row
// the unclosed quote takes in the rest of the line, which leaves no word for the expected text.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRunnerBadTest,
    ::testing::Values(BadScript{"UnknownCommand", "tapp Canvas/Play", "line 2: unknown command \"tapp\""},
                      BadScript{"UnknownExpectation", "expect visible X", "line 2: unknown expectation \"visible\""},
                      BadScript{"FramesNotANumber", "frames ten",
                                "line 2: frames needs a whole number from 0 to 100000000, got \"ten\""},
                      BadScript{"FramesTooMany", "frames 100000001",
                                "line 2: frames needs a whole number from 0 to 100000000, got \"100000001\""},
                      BadScript{"NegativeSeconds", "seconds -1",
                                "line 2: seconds needs a number from 0 to 1666666, got \"-1\""},
                      BadScript{"SecondsOverflow", "seconds 1e300",
                                "line 2: seconds needs a number from 0 to 1666666, got \"1e300\""},
                      BadScript{"UnknownKey", "key nosuchkey tap",
                                "line 2: unknown key \"nosuchkey\" (keys: a-z, 0-9, back, up, down, left, right, "
                                "space, return, ...)"},
                      BadScript{"TooManyWords", "frames 1 2", "line 2: too many words for \"frames\""},
                      BadScript{"MissingPath", "tap", "line 2: \"tap\" needs more words"},
                      BadScript{"KeyEdge", "key back pressed", "line 2: key NAME down|up|tap"},
                      BadScript{"Online", "online maybe", "line 2: online true|false"},
                      BadScript{"SetType", "set bool A 1", "line 2: set int|float|string KEY VALUE"},
                      BadScript{"SetIntRange", "set int A 99999999999", "line 2: not a 32-bit integer: 99999999999"},
                      BadScript{"UnknownType", "call Nobody.Go", "line 2: unknown component type \"Nobody\""},
                      BadScript{"UnknownOp", "call SceneProbe.Go", "line 2: SceneProbe has no operation \"Go\""},
                      BadScript{"MissingArg", "call SceneProbe.Add", "line 2: SceneProbe.Add needs an argument"},
                      BadScript{"ExtraArg", "call SceneProbe.Hit 3", "line 2: SceneProbe.Hit takes no argument"},
                      BadScript{"BadArg", "call SceneProbe.Add three", "line 2: bad argument for SceneProbe.Add: three"},
                      BadScript{"UnknownField", "expect field SceneProbe.colour red",
                                "line 2: SceneProbe has no field \"colour\""},
                      BadScript{"Quotes", "expect text \"Canvas/Label Ready", "line 2: \"expect\" needs more words"}),
    [](const ::testing::TestParamInfo<BadScript>& i) { return std::string(i.param.name); });

// Parsing succeeds, as it doesn't look at the scene; the load failure has to come out of run() as
// CouldNotRun with a message, and not as an exception or a failed expectation.
TEST(ScriptRunnerStartTest, AStartSceneThatDoesNotLoadCannotRun) {
    test::HeadlessApp app;
    // The builder is registered through a static function and not on this app, so its name should
    // stay different from scenes that other tests use.
    SceneManager::registerBuilder("Unloadable", [](Scene&) { throw EngineError("no"); });
    app.engine().scenes().setBuildList({"Unloadable"});
    // This call must not throw, although the builder does: the failure is expected later, from
    // run().
    app.engine().scenes().loadScene("Unloadable");
    std::ostringstream out;
    ScriptRunner r(app.engine(), out);
    std::string error;
    ASSERT_TRUE(r.parse("expect scene Unloadable\n", error));
    EXPECT_EQ(r.run(), ScriptRunner::CouldNotRun);
    EXPECT_NE(out.str().find("scene \"Unloadable\" could not be loaded"), std::string::npos) << out.str();
}
