// The parking scene from the real content folder: the generator's output is what is committed, each
// of the forty levels has its bay, its intro flight and a start clear of every obstacle, and each
// can be driven into its bay on real physics by a careful driver following its route hint.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Progression.h"
#include "game/core/RouteHint.h"
#include "game/core/Scenes.h"
#include "game/parking/Cam_Move_Anim.h"
#include "game/parking/Gamemanager.h"
#include "game/parking/playerScript.h"
#include "packages/ads/AdNetworks.h"
#include "packages/vehicle/BusController.h"
#include "tests/game/parking/ParkingDriver.h"
#include "tests/support/GeneratedContent.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

// The build defines this path, so the content is found whatever directory the tests run from.
// kContent is built from kSource and has to stay below it, since these constants are initialised
// in order.
const std::string kSource = PARVOLO_SOURCE_DIR;
const std::string kContent = kSource + "/content";
constexpr int kLevels = 40;

// The helper returns how many files it compared, here 40 + 1 + 3 = 44. Checking the number keeps a
// generator that writes too few files from passing unnoticed.
TEST(ParkingGenerator, RegeneratingGivesTheSameFiles) {
    EXPECT_EQ(test::expectRegeneratesCommitted("gen_parking.py"), kLevels + 1 + 3)
        << "forty levels, the scene and three buses";
}

// A box collider's footprint on the ground: centre, half sizes along its own x and z, and its yaw.
struct Footprint {
    // half.x belongs to axisX and half.y to axisZ. On the ground plane the y of a Vector2 holds
    // the world z, and both axes have length 1.
    Vector2 centre, half, axisX, axisZ;
};

Footprint footprintOf(const BoxCollider& box, float grow = 0) {
    const Transform& t = box.transform();
    Vector3 c = t.transformPoint(box.center);
    Vector3 s = t.lossyScale();
    Vector3 ax = t.right(), az = t.forward();
    // Drops the height and scales what is left to length 1. An axis pointing straight up leaves
    // nothing to scale, so it falls back to (1, 0) instead of dividing by zero.
    auto unit = [](Vector3 v) {
        Vector2 f{v.x, v.z};
        float m = f.magnitude();
        return m > 1e-6f ? f / m : Vector2(1, 0);
    };
    // fabs keeps the half sizes positive under a mirrored scale. A box of size 2 scaled by 3 and
    // grown by 0.5 gets 2 * 3 / 2 + 0.5 = 3.5, so grow is a margin on each side.
    return {{c.x, c.z},
            {std::fabs(box.size.x * s.x) / 2 + grow, std::fabs(box.size.z * s.z) / 2 + grow},
            unit(ax),
            unit(az)};
}

// Whether two footprints overlap (separating axes).
bool overlap(const Footprint& a, const Footprint& b) {
    Vector2 d = b.centre - a.centre;
    // For two rectangles it is enough to test the directions of their sides, two from each. If
    // neither pair shows a gap, no other direction can.
    for (Vector2 axis : {a.axisX, a.axisZ, b.axisX, b.axisZ}) {
        auto radius = [&](const Footprint& f) {
            return f.half.x * std::fabs(Vector2::dot(f.axisX, axis)) + f.half.y * std::fabs(Vector2::dot(f.axisZ, axis));
        };
        // One axis with a gap settles it. The comparison is strict, so boxes that just touch count
        // as overlapping: a distance of 3 with radii 1 and 2 gives 3 > 3, which is false.
        if (std::fabs(Vector2::dot(d, axis)) > radius(a) + radius(b)) return false;
    }
    return true;
}

class ParkingScene : public ::testing::Test {
protected:
    // Writes the choices to the store first, since the scene reads them as it starts, then steps
    // once because the load takes effect with a frame. level counts from 1 and cars from 0, and
    // both must lie within the manager's lists, as they index them unchecked.
    void load(int level, int cars = 0) {
        installContent(app.engine(), kContent);
        store().SetInt("Parking", level);
        store().SetInt("Cars", cars);
        store().SetFloat("musicVol", 1);
        store().SetFloat("CurVol", 1);
        app.engine().scenes().loadScene(Scenes::Parking);
        app.step();
        ASSERT_EQ(app.engine().scenes().activeSceneName(), Scenes::Parking);
        manager = Gamemanager::instance.get();
        ASSERT_NE(manager, nullptr);
        root = manager->levelGameobj[level - 1].get();
        bus = manager->player[cars].get();
    }
    PreferenceStore& store() { return app.engine().store(); }
    // Taps a UI object where a finger would.
    void tap(const std::string& path) {
        // The finger goes down and up in separate frames, so the UI sees a press and then a
        // release on the same spot. Whatever the tap triggers has had two frames when this
        // returns.
        SceneObject* o = app.engine().findPath(path);
        ASSERT_NE(o, nullptr) << path;
        auto at = app.engine().system<UiSystem>()->screenPointOf(*o);
        ASSERT_TRUE(at.has_value()) << path;
        app.engine().input().pointer({PointerEvent::Type::Down, 1, *at});
        app.step();
        app.engine().input().pointer({PointerEvent::Type::Up, 1, *at});
        app.step();
    }
    // Walks up the parents to the top of the hierarchy. An object counts as being under itself.
    bool isUnder(SceneObject* o, SceneObject* ancestor) {
        for (Transform* t = &o->transform(); t; t = t->parent())
            if (&t->gameObject() == ancestor) return true;
        return false;
    }

    HeadlessApp app;
    Gamemanager* manager = nullptr;
    SceneObject* root = nullptr;
    SceneObject* bus = nullptr;
};

TEST_F(ParkingScene, StartsWithTheFlightAndTheChosenBus) {
    for (int cars : {0, 1, 2}) {
        SCOPED_TRACE(cars);
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(1, cars);
        EXPECT_TRUE(bus->activeInHierarchy());
        EXPECT_EQ(app.engine().findWithTag("Player"), bus) << "only the chosen bus";
        EXPECT_NE(bus->getComponent<playerScript>(), nullptr);
        EXPECT_TRUE(manager->SkipPanel->activeInHierarchy());
        EXPECT_FALSE(manager->panelGamePlay->activeInHierarchy()) << "no driving during the flight";
        EXPECT_TRUE(Cam_Move_Anim::is_move);
        EXPECT_EQ(manager->leverNum->text, "1");
        for (SceneObject* panel : {manager->panelGameCompleat.get(), manager->panelGamePaus.get(),
                                   manager->panelGamefail.get(), manager->NoInternet.get(),
                                   manager->skipbtn.get(), manager->fireWork.get()})
            EXPECT_FALSE(panel->activeInHierarchy()) << panel->path();
    }
}

TEST_F(ParkingScene, LevelOneDrivenWithTheKeyboardParksAndGoesOn) {
    store().SetInt("LevelCompletedparking", 1);
    store().SetInt("Cash", 100);
    load(1);
    tap("Panels/SkipPanel/Skip");
    EXPECT_TRUE(manager->panelGamePlay->activeInHierarchy());
    EXPECT_FALSE(manager->SkipPanel->activeInHierarchy());
    // Counted before the bus moves, because a coin is taken away once picked up. The payment
    // expected later is 5 for each of them, so the straight drive has to collect the lot.
    const size_t coins = app.engine().findAllWithTag("star").size();
    app.engine().input().keyDown("up");
    int frames = 0;
    while (!bus->getComponent<playerScript>()->decided() && frames++ < 60 * 20) app.step();
    app.engine().input().keyUp("up");
    ASSERT_TRUE(bus->getComponent<playerScript>()->decided()) << "the bus stopped at z " << bus->transform().position().z;
    EXPECT_FALSE(manager->gameOver);
    EXPECT_TRUE(bus->getComponent<RigidBody>()->isKinematic());
    app.run(1.2);
    ASSERT_TRUE(manager->panelGameCompleat->activeInHierarchy());
    EXPECT_FALSE(manager->panelGamePlay->activeInHierarchy());
    EXPECT_TRUE(app.log().contains("Level Completed Was ==== 1"));
    const std::string paid = std::to_string(5 * coins);
    EXPECT_EQ(manager->coincmpletetext->text, paid);
    EXPECT_EQ(store().GetInt("Cash"), 100 + 5 * int(coins));
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 2);
    EXPECT_TRUE(manager->fireWork->activeInHierarchy());
    EXPECT_TRUE(manager->fireWork->getComponent<ParticleSystem>()->isPlaying());

    tap("Panels/Complete/Card/Next");
    app.step();  // the load takes effect after the frame of the tap
    EXPECT_EQ(store().GetInt("Parking"), 2);
    // The tap loaded the scene anew, so the fixture's manager, root and bus still point into the
    // old one. From here on the new manager is reached through its static instance.
    ASSERT_NE(Gamemanager::instance.get(), nullptr);
    EXPECT_EQ(Gamemanager::instance->level, 2);
    EXPECT_EQ(Gamemanager::instance->leverNum->text, "2");
    EXPECT_TRUE(Gamemanager::instance->levelGameobj[1]->activeSelf());
}

TEST_F(ParkingScene, RestartAsksForAnInterstitialAndResetDoesNot) {
    load(2);
    AdScreen& screen = AdNetworks::of(app.engine())->screen();
    app.run(6);  // the interstitial has loaded
    int before = screen.shownCount();
    // Both buttons load the level again, but a reset must leave the count of shown ads alone while
    // a restart raises it by one. Waiting for the ad beforehand makes the unchanged count
    // meaningful.
    manager->clickReset();
    app.step(2);
    EXPECT_EQ(screen.shownCount(), before);
    ASSERT_NE(Gamemanager::instance.get(), nullptr);
    EXPECT_EQ(Gamemanager::instance->level, 2) << "the same level again";
    Gamemanager::instance->clickRestare();
    app.step(2);
    EXPECT_EQ(screen.shownCount(), before + 1);
}

TEST_F(ParkingScene, SkipAskedBeforeAnyVideoIsReadyIsAskedAgainAndDoneByTheReward) {
    store().SetInt("LevelCompletedparking", 3);
    store().SetInt("Cash", 50);
    load(3);
    AdScreen& screen = AdNetworks::of(app.engine())->screen();
    manager->Gamefail();
    // If this early request stayed pending, a video that became ready later could carry out a skip
    // nobody was asking for any more. The flag therefore has to be clear again, with the failed
    // panel still up and the level still 3.
    manager->skipLevel();  // nothing loaded yet: nothing shows, nothing is left pending
    app.step();
    EXPECT_FALSE(Gamemanager::skipedd);
    EXPECT_FALSE(screen.showing());
    EXPECT_TRUE(manager->panelGamefail->activeInHierarchy());
    EXPECT_EQ(store().GetInt("Parking"), 3);
    app.run(6);
    manager->skipLevel();
    ASSERT_TRUE(screen.showing());
    // Waits for the video to close, for at most 30 seconds of frames, so that an ad that stays
    // open fails the test instead of hanging it.
    for (int i = 0; i < 60 * 30 && screen.showing(); ++i) app.step();
    app.step(2);
    EXPECT_FALSE(Gamemanager::skipedd);
    EXPECT_EQ(store().GetInt("Parking"), 4);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 4);
    EXPECT_EQ(store().GetInt("Cash"), 50) << "a skip pays nothing";
    ASSERT_NE(Gamemanager::instance.get(), nullptr);
    EXPECT_EQ(Gamemanager::instance->level, 4);
}

TEST_F(ParkingScene, SkipOnTheLastLevelGoesHome) {
    store().SetInt("LevelCompletedparking", 40);
    load(40);
    // There is no level 41, so the skip leads to the menu and both stored numbers stay at 40.
    manager->Skiped();
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), Scenes::MainMenu);
    EXPECT_EQ(store().GetInt("Parking"), 40);
    EXPECT_EQ(store().GetInt("LevelCompletedparking"), 40);
}

TEST_F(ParkingScene, CrashBlinksTheObstacleAndTheFailedPanelOffersTheSkipOnTheThirdFailure) {
    load(1);
    manager->SkipCameraAnim();
    // Reverse straight into the barriers behind the start.
    app.engine().input().keyDown("down");
    int frames = 0;
    while (!bus->getComponent<playerScript>()->decided() && frames++ < 60 * 15) app.step();
    app.engine().input().keyUp("down");
    ASSERT_TRUE(manager->gameOver);
    // The crash leaves the obstacle's transform in NewTarget, which tells the test what was hit
    // without knowing how the barriers behind the start are named.
    SceneObject* hit = &manager->NewTarget->gameObject();
    EXPECT_TRUE(isUnder(hit, root));
    EXPECT_TRUE(app.log().contains("collide with " + hit->name));
    EXPECT_EQ(hit->getComponent<MeshRenderer>()->material()->color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(manager->height, 5);
    app.run(2.1);
    EXPECT_TRUE(manager->panelGamefail->activeInHierarchy());
    EXPECT_EQ(manager->failReason->text, "The bus hit " + playerScript::describe(hit->name) + ".");
    // rfind with position 0 can match at the very beginning and nowhere else, so this is a
    // starts-with test. It accepts "an" as well as "a".
    EXPECT_EQ(manager->failReason->text.rfind("The bus hit a", 0), 0u) << manager->failReason->text;
    EXPECT_FALSE(manager->skipbtn->activeInHierarchy()) << "first failure of the run";
    // Two more failures (restarting each time) bring the offer.
    for (int failure = 2; failure <= 3; ++failure) {
        Gamemanager::instance->clickRestare();
        app.step(2);
        // Fails the attempt at once, without a crash and its two seconds. The failure count is
        // static and survives the restarts, so with the real crash as the first, the pass for 3
        // brings the offer.
        Gamemanager::instance->Gamefail();
    }
    EXPECT_TRUE(Gamemanager::instance->skipbtn->activeInHierarchy());
}

// Turns an object name into words for the player: the number at the end and its underscore go,
// joined words are split and lowered, and the article follows the first letter. TrafficCar3
// becomes "a traffic car", Arm becomes "an arm", and an empty name gives "something".
TEST(ParkingFailReason, NamesWhatWasHit) {
    struct Case {
        const char* name;
        const char* said;
    };
    for (Case c : {Case{"Cone12", "a cone"}, Case{"TrafficCar3", "a traffic car"}, Case{"Arm", "an arm"},
                   Case{"Wall_2", "a wall"}, Case{"", "something"}})
        EXPECT_EQ(playerScript::describe(c.name), c.said) << c.name;
}

// A parking attempt ends once: a crash is never paid, a parked bus never fails, and neither
// gets its driving controls back from a resume.
TEST_F(ParkingScene, AnAttemptEndsOnce) {
    // end is the event that closes the attempt and later is the opposite one arriving too late.
    // failed tells which of the two outcomes must still stand after both.
    struct Case {
        const char* name;
        std::function<void(Gamemanager&)> end, later;
        bool failed;
        bool duringFlight = false;  // the end comes before the intro flight is over
    };
    const Case cases[] = {
        {"crashed, then the completion", [](Gamemanager& m) { m.fail(FailReason::hit("a cone")); },
         [](Gamemanager& m) { m.GameCompleat(); }, true},
        {"parked, then the failure", [](Gamemanager& m) { m.GameCompleat(); }, [](Gamemanager& m) { m.Gamefail(); },
         false},
        {"crashed during the intro flight", [](Gamemanager& m) { m.fail(FailReason::hit("a cone")); },
         [](Gamemanager&) {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(1);
        if (!c.duringFlight) manager->SkipCameraAnim();
        manager->collected();  // a coin, so that a payment would show
        app.step();
        c.end(*manager);
        // Here the flight is cut short after the crash, so its handover, which normally shows the
        // driving panel, must not bring the controls back.
        if (c.duringFlight) manager->SkipCameraAnim();
        // In a running attempt a resume shows the driving panel again. Pausing and resuming after
        // the end checks that it no longer does.
        manager->ClickPause();
        manager->clickResume();
        c.later(*manager);
        app.run(3);
        EXPECT_FALSE(manager->panelGamePlay->activeInHierarchy()) << "no driving controls after the end";
        // The store starts without cash and one coin was collected, so a completion leaves exactly
        // one coin's value and a crash leaves 0.
        EXPECT_EQ(store().GetInt("Cash"), c.failed ? 0 : Progression::kParkingStarValue);
        EXPECT_EQ(store().GetInt("LevelCompletedparking") > 1, !c.failed);
        if (c.failed) {
            // Plays the delayed failure that follows a crash. It has to keep the reason given
            // earlier to fail() and not replace it.
            manager->Gamefail();  // the crash's own end, two seconds on
            EXPECT_TRUE(manager->panelGamefail->activeInHierarchy());
            EXPECT_FALSE(manager->panelGameCompleat->activeInHierarchy());
            EXPECT_EQ(manager->failReason->text, "The bus hit a cone.");
        } else {
            EXPECT_FALSE(manager->panelGamefail->activeInHierarchy());
            EXPECT_TRUE(manager->panelGameCompleat->activeInHierarchy());
        }
    }
}

// Takes the level number as its parameter, so each level runs and is reported as a test of its
// own.
class ParkingLevel : public ParkingScene, public ::testing::WithParamInterface<int> {};

TEST_P(ParkingLevel, HasItsBayFlightRouteAndAClearStart) {
    const int level = GetParam();
    load(level);
    EXPECT_EQ(manager->level, level);
    for (int i = 0; i < kLevels; ++i)
        EXPECT_EQ(manager->levelGameobj[i]->activeSelf(), i == level - 1) << manager->levelGameobj[i]->path();

    // One bay: solid (a collision parks), drawn, on the level.
    auto bays = app.engine().findAllWithTag("Destination");
    ASSERT_EQ(bays.size(), 1u);
    SceneObject* bay = bays[0];
    EXPECT_TRUE(isUnder(bay, root));
    ASSERT_NE(bay->getComponent<Collider>(), nullptr);
    EXPECT_FALSE(bay->getComponent<Collider>()->isTrigger);
    EXPECT_NE(bay->getComponent<MeshRenderer>(), nullptr);

    // The route starts at the bus and ends at the bay.
    auto* hint = root->getComponent<RouteHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_GE(hint->segmentCount(), 1);
    Vector3 start = bus->transform().position();
    // The bus's height is dropped before comparing, as the route is expected to lie at height 0.
    // Otherwise a higher bus body would count as distance.
    EXPECT_LT(Vector3::distance(hint->worldPoint(0), Vector3(start.x, 0, start.z)), 0.5f);
    Vector3 end = hint->worldPoint(hint->points.length() - 1), bayAt = bay->transform().position();
    EXPECT_LT(Vector2::distance({end.x, end.z}, {bayAt.x, bayAt.z}), 3.0f);

    // Every solid thing on the level is drawn (a crash blinks it) and the bus starts clear of it;
    // coins are triggers.
    auto* busBox = bus->getComponent<BoxCollider>();
    ASSERT_NE(busBox, nullptr);
    Footprint busFoot = footprintOf(*busBox, 0.5f);
    int solids = 0;
    for (Collider* c : root->getComponentsInChildren<Collider>()) {
        SceneObject& o = c->gameObject();
        if (o.tag == "star") {
            EXPECT_TRUE(c->isTrigger) << o.path();
            continue;
        }
        // These may touch or surround the bus without a crash: triggers are driven through, the
        // ground carries the bus and the bay is the goal.
        if (c->isTrigger || o.tag == "Ground" || o.tag == "Destination") continue;
        ++solids;
        EXPECT_NE(o.getComponent<MeshRenderer>(), nullptr) << o.path() << " is solid but not drawn";
        // overlap() handles boxes alone, so a solid of another shape fails the test here instead
        // of going unchecked.
        auto* box = dynamic_cast<BoxCollider*>(c);
        ASSERT_NE(box, nullptr) << o.path();
        EXPECT_FALSE(overlap(busFoot, footprintOf(*box))) << o.path() << " stands within 0.5 m of the bus";
    }
    // Without a minimum, a level that lost its obstacles would pass the loop above with nothing
    // checked.
    EXPECT_GE(solids, 20);
    EXPECT_GE(app.engine().findAllWithTag("star").size(), 3u);

    // The flight belongs to this level, has a way to fly and ends by itself, handing over.
    Cam_Move_Anim* fly = Cam_Move_Anim::instance.get();
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(isUnder(&fly->gameObject(), root));
    ASSERT_GE(fly->targets.length(), 2);
    // Adds up the path from the camera to the first point and on from point to point. Dividing by
    // the speed, in units per second, gives seconds: 180 units at 30 would take 6. The limit of 12
    // seconds below leaves room over the 9 allowed.
    float way = Vector3::distance(fly->transform().position(), fly->targets[0]->position());
    for (int i = 1; i < fly->targets.length(); ++i)
        way += Vector3::distance(fly->targets[i - 1]->position(), fly->targets[i]->position());
    EXPECT_LT(way / fly->speed, 9.0f) << "seconds of flight";
    int frames = 0;
    while (Cam_Move_Anim::is_move && frames < 60 * 12) {
        app.step();
        ++frames;
    }
    EXPECT_FALSE(Cam_Move_Anim::is_move);
    EXPECT_TRUE(manager->panelGamePlay->activeInHierarchy());
    EXPECT_FALSE(manager->SkipPanel->activeInHierarchy());

    // Standing still, nothing happens: the bus rests where it started.
    app.run(2);
    EXPECT_FALSE(manager->gameOver);
    EXPECT_FALSE(bus->getComponent<playerScript>()->decided());
    EXPECT_LT(Vector3::distance(bus->transform().position(), start), 0.3f);
}

// Every level can be won: a careful driver following the route hint parks without touching
// anything and picks up every coin on the way. The three buses take turns (same footprint, other
// bodies and heights).
TEST_P(ParkingLevel, CarefulDriverParksFollowingTheRoute) {
    const int level = GetParam();
    // The remainder picks the bus: level 1 drives bus 1, level 2 drives bus 2, level 3 drives bus
    // 0, and so on.
    load(level, level % 3);
    manager->SkipCameraAnim();
    auto* hint = root->getComponent<RouteHint>();
    ASSERT_NE(hint, nullptr);
    auto* controller = bus->getComponent<BusController>();
    test::ParkingDriver driver(app.engine(), *hint, *controller);
    const size_t coins = app.engine().findAllWithTag("star").size();
    // The limit is in seconds: 30 to spare plus the route at a slow average of 1.2 units a second.
    // A route of 120 units gets 30 + 100 = 130 seconds, or 7800 frames.
    const double limit = 30 + hint->length() / 1.2;
    int frames = 0;
    while (!bus->getComponent<playerScript>()->decided() && frames < limit * 60) {
        // The driver sets the controls before the step, so each frame is simulated with a decision
        // based on where the bus stands now.
        driver.drive();
        app.step();
        ++frames;
    }
    driver.release();
    Vector3 at = bus->transform().position();
    ASSERT_TRUE(bus->getComponent<playerScript>()->decided())
        << "stuck at (" << at.x << ", " << at.z << ") in run " << driver.currentRun() + 1 << " of "
        << driver.runCount() << " after " << frames / 60 << " s";
    EXPECT_FALSE(manager->gameOver) << "crashed at (" << at.x << ", " << at.z << "); worst offset "
                                    << driver.worstOffset() << " m";
    app.run(1.2);
    EXPECT_TRUE(manager->panelGameCompleat->activeSelf());
    EXPECT_TRUE(app.log().contains("Level Completed Was ==== " + std::to_string(level)));
    EXPECT_EQ(manager->coins(), int(5 * coins)) << "every coin lies on the route";
    EXPECT_TRUE(manager->fireWork->activeSelf());
    RecordProperty("seconds", std::to_string(frames / 60));
    RecordProperty("worstOffset", std::to_string(driver.worstOffset()));
}

// The end of Range is exclusive, hence kLevels + 1 to include level 40. The lambda names each test
// by its level, so a failure reads Level7 and not a bare index.
INSTANTIATE_TEST_SUITE_P(Levels, ParkingLevel, ::testing::Range(1, kLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace pv
