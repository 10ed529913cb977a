// The real career scene: the committed files are what the generator writes, every level starts
// as it should with every bus, every fail rule of the levels can really be reached by playing
// them, the other buses win too, and a headless script through the binary goes from the menu into
// level 1 and wins it on the keyboard keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/career/CountdownScript.h"
#include "game/career/GameManager.h"
#include "game/career/FireFighter.h"
#include "game/career/WaterCannon.h"
#include "game/career/distanceFail.h"
#include "game/core/RouteHint.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerDriver.h"
#include "tests/game/career/CareerScene.h"
#include "tests/support/Files.h"
#include "tests/support/GeneratedContent.h"
#include "tests/support/RunBinary.h"

namespace pv::test {
namespace {

namespace fs = std::filesystem;
// Drives the real career scene from the content folder, first checking the state right after a
// load, then playing levels to a fail or a win. CareerPlay::playUntil is the common path: it loads
// a level, closes the instructions and steps frames while a pilot steers a CareerDriver along the
// level's RouteHint. Cases that share a test swap in a new HeadlessApp before loading, so each has
// its own engine and preference store. The last two tests depend on one key recording, replayed
// first in process and then through the binary, so a change that invalidates it shows up in both.
const std::string kSource = PARVOLO_SOURCE_DIR;

TEST(CareerContent, TheCommittedFilesAreWhatTheGeneratorWrites) {
    EXPECT_EQ(expectRegeneratesCommitted("gen_career.py"), 11);  // the scene and its ten levels
}

using CareerStart = CareerScene;

TEST_F(CareerStart, EveryLevelStartsWithItsObjectBusPoseAndPageAndAnIdleCountdown) {
    for (int level = 1; level <= 10; ++level) {
        for (int bus = 0; bus < 3; ++bus) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", bus " << bus);
            // After the swap `fresh` holds the previous case's app, which is destroyed at the end
            // of this pass, once the new level has been loaded and checked.
            HeadlessApp fresh;
            std::swap(app, fresh);
            load(level, bus);
            for (int other = 1; other <= 10; ++other) EXPECT_EQ(shown(levelName(other)), other == level);
            for (int b = 0; b < 3; ++b) EXPECT_EQ(shown("Bus" + std::to_string(b)), b == bus);
            // Lookups by tag, such as busFrozen below, expect a single match, so the two unused
            // buses must not be found.
            ASSERT_EQ(app.engine().findAllWithTag("Player").size(), 1u);
            SceneObject* pose = find(levelName(level) + "/Start");
            Transform& t = gm->Cars[bus]->transform();
            // load has already run one frame, so the pose is compared with a small tolerance
            // rather than exactly.
            EXPECT_LT(Vector3::distance(t.position(), pose->transform().position()), 0.2f);
            EXPECT_LT(Quaternion::angle(t.rotation(), pose->transform().rotation()), 1.0f);
            for (int page = 1; page <= 10; ++page)
                EXPECT_EQ(shown("Panels/Instructions/Card/Page" + std::to_string(page)), page == level);
            EXPECT_EQ(gm->LevelText->text, std::to_string(level));
            EXPECT_FALSE(shown("HUD"));
            EXPECT_FALSE(shown("vico_Canvas"));
            EXPECT_FALSE(shown("Panels/Fail"));
            EXPECT_FALSE(CountdownScript::canCount);
            // The fill grows from 0 towards 1 as time is used up, so 0 means that nothing has been
            // counted yet.
            EXPECT_EQ(countdownFill(), 0);
            // The arrow has a target from the start, and the route hint starts where the bus does.
            SceneObject* target = app.engine().findWithTag("StartPoint");
            ASSERT_NE(target, nullptr);
            // The lookup by tag covers the whole scene; being a child of this level's root shows
            // that the target is not one left active in another level.
            EXPECT_TRUE(target->transform().isChildOf(&find(levelName(level))->transform()));
            auto* hint = find(levelName(level))->getComponent<RouteHint>();
            ASSERT_NE(hint, nullptr);
            ASSERT_GE(hint->points.length(), 2);
            EXPECT_LT(Vector3::distance(hint->worldPoint(0), pose->transform().position()), 1.0f);

            // Physics runs behind the instructions. The bus may settle a little in these two
            // seconds, hence 0.5 instead of 0.2, but it must not roll away or set off a fail rule
            // before the player starts.
            app.run(2);
            EXPECT_LT(Vector3::distance(t.position(), pose->transform().position()), 0.5f) << "it rests";
            EXPECT_FALSE(shown("Panels/Fail"));
            start();
            EXPECT_TRUE(shown("HUD"));
            EXPECT_TRUE(shown("vico_Canvas"));
            EXPECT_TRUE(shown("HUD/Timer"));
            // The strength display belongs to level 4 alone and the gate count to level 10 alone,
            // so in the other levels these lines check that they stay hidden.
            EXPECT_EQ(shown("HUD/Strength"), level == 4);
            EXPECT_EQ(shown("HUD/GateCount"), level == 10);
            EXPECT_FALSE(shown("HUD/Fuel"));
            EXPECT_FALSE(shown("HUD/Escort")) << "shown once the escort starts";
            // One frame after the instructions close is enough to move the fill off 0, which
            // proves that the countdown was started by the button.
            app.step();
            EXPECT_GT(countdownFill(), 0);
        }
    }
}

// Plays a level: `pilot` returns false once the run is over for the test's purpose.
class CareerPlay : public CareerScene {
  public:
    // Returns true as soon as `done` holds and false when `limit` runs out. `done` is asked before
    // each frame, so the pilot gets no call once the level is over. Time is counted in frames of
    // 1/60 s: a limit of 120 allows about 7200 frames.
    bool playUntil(int level, int bus, const std::function<void(CareerDriver&)>& pilot,
                   const std::function<bool()>& done, double limit) {
        load(level, bus);
        // Gives the bus time to come to rest on its start pose before the driver takes over.
        app.run(1.5);
        start();
        CareerDriver d(app.engine());
        auto* hint = find(levelName(level))->getComponent<RouteHint>();
        std::vector<Vector2> path;
        // The driver steers on the ground plane, so the world x and z become the two path
        // coordinates and height is dropped.
        for (Vector3 p : hint->worldPoints()) path.push_back({p.x, p.z});
        d.setPath(path);
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (done()) return true;
            pilot(d);
            app.step();
        }
        // Asks once more, because the last frame stepped may be the one that ended the level.
        return done();
    }
    // Judges by whether the follower is enabled, not by measured movement. An object without a
    // follower counts as standing still, but the object itself must exist.
    bool moving(const std::string& path) {
        auto* f = find(path)->getComponent<WaypointFollower>();
        return f && f->enabled();
    }
    bool busFrozen() { return app.engine().findWithTag("Player")->getComponent<RigidBody>()->isKinematic(); }
};

// One way to lose a level and the state it must leave behind. The rules differ: some freeze the
// bus and mute the sound, others do neither, so both flags are stated per case.
struct FailCase {
    const char* rule;
    int level;
    std::function<void(CareerPlay&, CareerDriver&)> pilot;
    bool busFrozen, muted;
    const char* reason;  // the fail panel's line
};

TEST_F(CareerPlay, EveryFailRuleOfTheLevelsCanBeReached) {
    // Drive until `started` holds, then stand still.
    auto thenWait = [](std::function<bool(CareerPlay&)> started) {
        // `waiting` latches: once `started` has held, the bus stays stopped even if the condition
        // turns false again, for example when a follower is switched off at the end of its route.
        // The flag lives in the closure, so each case has its own.
        return [started, waiting = false](CareerPlay& t, CareerDriver& d) mutable {
            waiting = waiting || started(t);
            if (waiting)
                d.stop();
            else
                d.follow();
        };
    };
    const FailCase cases[] = {
        {"countdown: standing still", 1, [](CareerPlay&, CareerDriver& d) { d.stop(); }, true, true,
         "Time is up."},
        {"WaterFail: straight on down the slipway", 1,
         [](CareerPlay&, CareerDriver& d) {
             // Ignores the route and keeps the wheel straight at a steady speed, so the bus runs
             // off the road where the path would turn.
             d.steerTo(0);
             d.speedTo(12);
         },
         true, true, "The bus went into the river."},
        {"EnemyCatch and endpointLevel04: the thief reaches his hideout", 4,
         thenWait([](CareerPlay& t) { return t.moving("Level04/Thief"); }), true, true, "The thief got away."},
        {"distanceFail: the vans get away", 5,
         thenWait([](CareerPlay& t) { return t.moving("Level05/Van2"); }), false, false,
         "The escort fell too far behind."},
        {"prisonerend: the runaway leaves town", 6,
         thenWait([](CareerPlay& t) { return t.moving("Level06/Runaway"); }), false, false,
         "The prisoner escaped."},
        {"endPointLevel11: a rival wins the race", 7,
         thenWait([](CareerPlay& t) { return t.shown("Level07/Finish"); }), true, true,
         "A rival finished first."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.rule);
        HeadlessApp fresh;
        std::swap(app, fresh);
        // The limit has to outlast a whole countdown, because the first case does nothing but wait
        // for it.
        bool failed = playUntil(
            c.level, 0, [&](CareerDriver& d) { c.pilot(*this, d); }, [&] { return shown("Panels/Fail"); },
            200);
        ASSERT_TRUE(failed);
        EXPECT_FALSE(GameManager::completecheck);
        // rfind with position 0 is a "starts with" test. Level 1 has two cases and only the one
        // named "countdown..." may end with a full fill; the WaterFail case is still checked.
        if (c.level != 1 || std::string(c.rule).rfind("countdown", 0) != 0) {
            EXPECT_LT(countdownFill(), 1) << "this rule, not the countdown, ended the level";
        }
        EXPECT_EQ(busFrozen(), c.busFrozen);
        EXPECT_EQ(AudioListener::volume == 0, c.muted);
        // A lost level pays nothing; the store belongs to this case's app, so no earlier win can
        // be in it.
        EXPECT_EQ(store().GetInt("Cash"), 0);
        EXPECT_EQ(find("Panels/Fail/Card/Subtitle")->getComponent<Text>()->text, c.reason);
        EXPECT_FALSE(shown("vico_Canvas")) << "no driving controls behind the fail panel";
    }
}

TEST_F(CareerPlay, TheRaceLossStopsTheRivalsAndTheChaseLossFreezesTheBusToo) {
    // The counterpart of thenWait above: it stops the bus once the marker is no longer shown, and
    // latches in the same way.
    auto wait = [this](const char* marker) {
        return [this, marker, waiting = false](CareerDriver& d) mutable {
            waiting = waiting || !shown(marker);
            if (waiting)
                d.stop();
            else
                d.follow();
        };
    };
    ASSERT_TRUE(playUntil(
        7, 0, wait("Level07/RaceMarker"), [&] { return shown("Panels/Fail"); }, 120));
    EXPECT_FALSE(moving("Level07/Rival0"));
    EXPECT_FALSE(moving("Level07/Rival1"));
    EXPECT_TRUE(app.log().contains("123"));

    HeadlessApp fresh;
    std::swap(app, fresh);
    ASSERT_TRUE(playUntil(
        4, 0, wait("Level04/ChaseMarker"), [&] { return shown("Panels/Fail"); }, 120));
    EXPECT_FALSE(moving("Level04/Thief")) << "stopped at the hideout";
    EXPECT_TRUE(busFrozen());
}

// The other two buses (the double-decker and the coach) win the levels that depend on which bus
// is in use: the cutscene that frees the bus, and the water cannon with its own controls.
TEST_F(CareerPlay, TheOtherBusesWinTheCutsceneAndFireLevelsToo) {
    struct Case {
        int level, bus;
        const char* jetControls;
    };
    // Cases without jet controls pass null, which skips the check on them. Level 1 is the plain
    // drive among the cases.
    for (Case c : {Case{3, 1, nullptr}, Case{3, 2, nullptr}, Case{9, 1, "FireControls/Bus1"},
                   Case{9, 2, "FireControls/Bus2"}, Case{1, 1, nullptr}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", bus " << c.bus);
        HeadlessApp fresh;
        std::swap(app, fresh);
        bool sawJetControls = false;
        bool won = playUntil(
            c.level, c.bus,
            [&](CareerDriver& d) {
                // Looks for the controls of all three buses, not just the expected ones. If the
                // wrong set appeared, the cannon would still be aimed and the test would fail on
                // sawJetControls instead of running out of time.
                bool atFire =
                    shown("FireControls/Bus0") || shown("FireControls/Bus1") || shown("FireControls/Bus2");
                if (!atFire) return d.follow();
                // Remembered across frames, since the controls need not be on screen any more when
                // the level is won.
                if (c.jetControls) sawJetControls = sawJetControls || shown(c.jetControls);
                auto* cannon = find("Level09/WaterCannon")->getComponent<WaterCannon>();
                Vector3 from = cannon->transform().position();
                // The building is put out first; only then does the aim move on to the burning
                // car.
                bool buildingOut = find("Level09/Fire")->getComponent<FireFighter>()->out();
                Vector3 fire = find(buildingOut ? "Level09/CarFire" : "Level09/Fire")->transform().position();
                Vector3 f = d.bus().transform().forward();
                // The cannon's yaw is relative to the bus, so the heading of the bus is taken off
                // the world bearing to the fire. atan2(x, z) measures from +z: a fire due +x is at
                // 90 degrees, and with the bus heading 30 the wanted yaw is 60.
                float want =
                    (std::atan2(fire.x - from.x, fire.z - from.z) - std::atan2(f.x, f.z)) * Mathf::Rad2Deg;
                // The difference can pass a half turn, so deltaAngle picks the short way: from 170
                // to -170 is 20 degrees, not -340.
                float err = Mathf::deltaAngle(cannon->yaw, want);
                // Within 1.5 degrees the turn input is released, which keeps the cannon from
                // swinging back and forth around the target.
                cannon->Turn(std::fabs(err) < 1.5f ? 0 : (err > 0 ? 1 : -1));
                float flat = std::hypot(fire.x - from.x, fire.z - from.z);
                // Aims one unit above the fire's origin. With 10 units of flat distance and 10 of
                // rise, the wanted pitch is 45 degrees.
                float pitchErr = std::atan2(fire.y + 1 - from.y, flat) * Mathf::Rad2Deg - cannon->pitch;
                cannon->Tilt(std::fabs(pitchErr) < 1.5f ? 0 : (pitchErr > 0 ? 1 : -1));
                // The spray limit of 3 degrees is wider than the 1.5 at which turning stops, so
                // the water stays on while the aim makes small corrections.
                cannon->Spray(std::fabs(err) < 3);
            },
            [] { return GameManager::completecheck; }, 150);
        EXPECT_TRUE(won);
        if (c.jetControls) {
            EXPECT_TRUE(sawJetControls);
        }
        // Only level 9 is held to this; for the other levels the expression is false whatever the
        // bus does.
        EXPECT_FALSE(busFrozen() && c.level == 9) << "the fire level leaves the bus as it is";
        EXPECT_EQ(store().GetInt("Cash"), 200);
    }
}

// The keys a good run of level 1 plays, recorded from CareerDriver (see the test below): the
// script from the menu plays them back through the binary.
const std::string kLevelOneKeys = kSource + "/tests/game/career/data/level1_keys.txt";

TEST_F(CareerPlay, TheRecordedKeysOfLevelOneStillWinItInProcess) {
    // Regenerates the recording when asked (CAREER_RECORD_KEYS=1), then replays it without the driver.
    if (std::getenv("CAREER_RECORD_KEYS")) {
        load(1);
        app.run(1.5);
        start();
        CareerDriver d(app.engine());
        // The replay below steps a frame after every key line, so two changes in one frame could
        // not be played back as they happened.
        d.oneChangePerFrame = true;
        auto* hint = find("Level01")->getComponent<RouteHint>();
        std::vector<Vector2> path;
        for (Vector3 p : hint->worldPoints()) path.push_back({p.x, p.z});
        d.setPath(path);
        // Taken after the instructions close, so the recorded frames count from the start of
        // driving and not from the load.
        int64_t first = app.engine().time().frameCount;
        while (!GameManager::completecheck && app.engine().time().frameCount - first < 60 * 60) {
            d.follow();
            app.step();
        }
        d.releaseAll();
        // Stops before the file is opened, so a run that did not win within its 3600 frames cannot
        // overwrite a good recording.
        ASSERT_TRUE(GameManager::completecheck);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when it is read back below.
        std::ofstream(kLevelOneKeys)
            << "# Level 1 on the keyboard keys, recorded from the test driver\n"
            << "# (CAREER_RECORD_KEYS=1 parvolo_tests --gtest_filter='*RecordedKeys*').\n"
            << d.script(first, app.engine().time().frameCount + 30);
        // The recording run has already earned its cash and unlocked level 2; the replay needs a
        // new store for the checks at the end to mean anything.
        HeadlessApp fresh;
        std::swap(app, fresh);
    }
    std::ifstream in(kLevelOneKeys);
    ASSERT_TRUE(in) << kLevelOneKeys;
    load(1, 0, 1);
    app.run(3);  // longer than the recording waited: the bus rests asleep either way
    start();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string cmd, a, b;
        words >> cmd >> a >> b;
        // "frames N" lets N frames pass with the keys as they are. A "key" line changes one key
        // and takes one frame itself, so both kinds count towards the timing.
        if (cmd == "frames") app.step(std::stoi(a));
        if (cmd == "key") {
            if (b == "down")
                app.engine().input().keyDown(a);
            else
                app.engine().input().keyUp(a);
            app.step();
        }
    }
    EXPECT_TRUE(GameManager::completecheck);
    EXPECT_EQ(store().GetInt("Cash"), 200);
    EXPECT_EQ(store().GetInt("LevelCompleted"), 2);
}

// The recording is pasted whole into a longer script, its # lines included. The script waits the
// same 1.5 seconds before closing the instructions as the recording did, and it checks cash and
// unlocked level both before and after the drive, so the change must come from this win.
TEST(CareerScript, FromTheMenuIntoLevelOneAndWinItOnTheKeyboard) {
    std::ifstream in(kLevelOneKeys);
    ASSERT_TRUE(in) << kLevelOneKeys;
    std::stringstream keys;
    keys << in.rdbuf();
    std::string script =
        "# From the boot scene into the menu, its career mode and level 1; the instructions\n"
        "# closed, the level driven on the keyboard keys to its end.\n"
        "set int Privacy 1\n"
        "seconds 4.5\n"
        "expect scene MainMenu\n"
        "call gui.SelectCareer\n"
        "expect int Mode 1\n"
        "expect int LevelCompleted 1\n"
        "tap @gui.level[0]\n"
        "expect int Level 1\n"
        "seconds 8\n"
        "expect scene SampleScene 1\n"
        "expect active Level01\n"
        "expect active Bus0\n"
        "expect active Panels/Instructions\n"
        "expect int Cash 0\n"
        "seconds 1.5\n"
        "tap Panels/Instructions/Card/Start\n"
        "expect active vico_Canvas\n"
        "expect field CountdownScript.canCount true\n" +
        keys.str() +
        "expect active Panels/Complete\n"
        "expect field GameManager.completecheck true\n"
        "expect int Cash 200\n"
        "expect int LevelCompleted 2\n"
        "tap Panels/Complete/Card/Next\n"
        "frames 2\n"
        "expect int Level 2\n"
        "expect active Level02\n"
        "expect active Panels/Instructions/Card/Page2\n";
    // A data folder of its own gives the run an empty store, which the script relies on when it
    // expects LevelCompleted 1 and Cash 0.
    TempDir dir;
    std::ofstream(dir.path() + "/career.script") << script;
    // Offline: no interstitial stands in front of the game while the loading bar fills.
    auto r = runBinary({"--headless", "--offline", "--scene", "Boot", "--data-dir", dir.path() + "/data",
                        "--script", dir.path() + "/career.script"},
                       "env -u PARVOLO_DATA_DIR");
    EXPECT_EQ(r.status, 0) << r.output;
    // The exit status alone is not enough: a run that ended early without an error would also
    // return 0.
    EXPECT_NE(r.output.find("script: passed"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace pv::test
