// The generated city and the free-ride scene from the real content folder: the generator's output
// is what is committed, the scene holds what a ride needs, traffic keeps moving, and a scripted
// drive from the start point into the river ends the ride (in process and through the binary).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/Scenes.h"
#include "game/freeride/FreeRideManager.h"
#include "game/vehicle/TrafficAI.h"
#include "packages/vehicle/BusController.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/support/Files.h"
#include "tests/support/GeneratedContent.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RunBinary.h"

namespace pv {
namespace {

using test::HeadlessApp;
namespace fs = std::filesystem;

// The path is fixed at compile time, so the tests find the content folder whatever directory they
// are started from.
const std::string kSource = PARVOLO_SOURCE_DIR;
const std::string kContent = kSource + "/content";

using test::readFile;

TEST(CityGenerator, RegeneratingGivesTheSameFiles) {
    // The lower bound keeps the test from passing when the generator produces few files or none to
    // compare.
    EXPECT_GE(test::expectRegeneratesCommitted("gen_city.py"), 7);
}

class FreeRideScene : public ::testing::Test {
  protected:
    // Loads the real free-ride scene with the chosen bus. The store is filled first because the
    // manager picks the bus from Cars when it starts. ASSERT macros return from this helper only,
    // so after a failure the calling test still goes on.
    void load(int cars = 0) {
        installContent(app.engine(), kContent);
        app.engine().store().SetInt("Cars", cars);
        app.engine().store().SetFloat("musicVol", 1);
        app.engine().scenes().loadScene(Scenes::FreeRide);
        // The requested scene becomes active during this step; the manager instance exists only
        // after it.
        app.step();
        ASSERT_EQ(app.engine().scenes().activeSceneName(), Scenes::FreeRide);
        manager = FreeRideManager::Instance.get();
        ASSERT_NE(manager, nullptr);
    }
    std::vector<SceneObject*> tagged(const std::string& tag) { return app.engine().findAllWithTag(tag); }

    HeadlessApp app;
    FreeRideManager* manager = nullptr;
};

TEST_F(FreeRideScene, HoldsCoinsTrafficPeopleWaterAndTheLandmarks) {
    load();
    auto coins = tagged("star");
    EXPECT_GE(coins.size(), 30u);
    for (SceneObject* c : coins) {
        auto* col = c->getComponent<Collider>();
        ASSERT_NE(col, nullptr) << c->path();
        // A trigger lets the bus drive through the coin; a solid collider would make it an
        // obstacle.
        EXPECT_TRUE(col->isTrigger) << c->path();
    }
    auto cars = tagged("Vehicle");
    EXPECT_GE(cars.size(), 20u);
    for (SceneObject* car : cars) {
        auto* ai = car->getComponent<TrafficAI>();
        ASSERT_NE(ai, nullptr) << car->path();
        // A route that does not loop has an end, where the car would stop and stay in the way of
        // the others.
        EXPECT_TRUE(ai->wm->loop) << car->path();
        EXPECT_EQ(ai->tyres.size(), 4u);
        // The root carries the Vehicle tag and the Body child carries Traffic, so code that looks
        // at tags gets a different answer depending on which of the two objects it holds.
        EXPECT_EQ(car->transform().find("Body")->gameObject().tag, "Traffic");
    }
    EXPECT_GE(tagged("Man").size(), 20u);
    EXPECT_EQ(tagged("Player").size(), 1u) << "only the chosen bus";
    ASSERT_GE(tagged("Water").size(), 2u);
    for (const char* path : {"City/Landmarks/Depot/Yard", "City/Landmarks/PetrolStation/Pump",
                             "City/Landmarks/FireStation/Apron", "City/Landmarks/Prison/Gate",
                             "City/Landmarks/Hospital/Bay", "City/Landmarks/BusStops/Stop1/Bay",
                             "City/Landmarks/BusStops/Stop8/Bay", "City/River/WaterFail", "City/River/Water"})
        EXPECT_NE(app.engine().findPath(path), nullptr) << path;
    EXPECT_TRUE(app.engine().findPath("City/River/WaterFail")->getComponent<Collider>()->isTrigger);
    // The ride fails through the collision callback on an object tagged Water, and that callback
    // needs a solid surface. This collider therefore must not be turned into a trigger like the
    // one above it.
    EXPECT_FALSE(app.engine().findPath("City/River/Water")->getComponent<Collider>()->isTrigger);
}

TEST_F(FreeRideScene, EachBusStartsOnTheStartPoint) {
    for (int cars : {0, 1, 2}) {
        SCOPED_TRACE(cars);
        HeadlessApp fresh;
        // Each bus gets an app of its own. The swap moves the previous one into the local
        // variable, which destroys it at the end of the pass, so no scene or stored value carries
        // over.
        std::swap(app, fresh);
        load(cars);
        SceneObject* bus = manager->Cars[cars].get();
        EXPECT_TRUE(bus->activeInHierarchy());
        EXPECT_EQ(app.engine().findWithTag("Player"), bus);
        Vector3 start = app.engine().findPath("StartPoint")->transform().position();
        EXPECT_LT(Vector3::distance(bus->transform().position(), start), 0.5f);
        // Two seconds give gravity time to act: a bus that sinks through the road or rolls off a
        // slope leaves the half-metre circle.
        app.run(2);
        EXPECT_LT(Vector3::distance(bus->transform().position(), start), 0.5f) << "it rests on the road";
        EXPECT_FALSE(manager->FailPanel->activeSelf());
    }
}

TEST_F(FreeRideScene, TrafficKeepsMovingForThreeMinutes) {
    load();
    auto cars = tagged("Vehicle");
    ASSERT_FALSE(cars.empty());
    // Metres driven by each car in each minute, sampled every second; a car caught in a jam that
    // never clears would stop adding to it. At cruising speed a free minute is 240 m.
    std::map<SceneObject*, Vector3> last;
    for (SceneObject* car : cars) last[car] = car->transform().position();
    for (int minute = 0; minute < 3; ++minute) {
        // Starting from zero each minute means a car that drives well at first and then jams still
        // fails. One total over three minutes would hide it.
        std::map<SceneObject*, float> driven;
        for (int second = 0; second < 60; ++second) {
            app.run(1);
            for (SceneObject* car : cars) {
                Vector3 now = car->transform().position();
                // Path length is summed because a looping car can end a minute close to where it
                // began. A new map entry starts at 0, and at 240 m a minute each sample adds about
                // 4 m.
                driven[car] += Vector3::distance(now, last[car]);
                last[car] = now;
            }
        }
        // The limit of 60 m is a quarter of a free minute, so a car may wait at junctions for up
        // to about 45 seconds.
        for (SceneObject* car : cars)
            EXPECT_GT(driven[car], 60) << car->path() << " hardly moved in minute " << minute + 1;
    }
}

TEST_F(FreeRideScene, DrivingStraightOnFromTheStartEndsInTheRiver) {
    load();
    SceneObject* bus = manager->Cars[0].get();
    // Half a second lets the bus settle on the road before the throttle goes down.
    app.run(0.5);
    app.engine().input().keyDown("up");
    bool failed = false;
    // At 60 frames a second this allows 25 seconds of driving, and it stops on the first frame
    // that shows the fail panel.
    for (int i = 0; i < 60 * 25 && !failed; ++i) {
        app.step();
        failed = manager->FailPanel->activeSelf();
    }
    app.engine().input().keyUp("up");
    ASSERT_TRUE(failed) << "the bus stopped at " << bus->transform().position().z;
    EXPECT_FALSE(manager->vico_Canvas->activeSelf());
    EXPECT_TRUE(bus->getComponent<RigidBody>()->isKinematic());
    // The drive runs towards negative z, so being past the edge means a smaller value.
    EXPECT_LT(bus->transform().position().z, -232) << "past the quay edge";
    EXPECT_EQ(app.engine().findPath("Panels/Fail/Card/Subtitle")->getComponent<Text>()->text,
              "The bus went into the river.");
    EXPECT_TRUE(manager->attempt().failed());
    // Resume normally brings the controls back. After a failed attempt it must not, or the player
    // could drive behind the fail panel.
    manager->ClickPause();
    manager->clickResume();
    EXPECT_FALSE(manager->vico_Canvas->activeSelf()) << "a resume brings no controls back over the fail panel";
}

// One rule for every panel that covers the driving controls, in every gameplay scene: while it
// is up the game holds (time scale 0) and the controls are away, so no device drives the bus;
// closing it gives them back.
TEST(PanelsOverTheControls, HoldTheGameInEveryScene) {
    // The open, close and controls fields are scene paths. toDriving taps away whatever a scene
    // shows before the controls appear; the free ride starts with them, so its rows do nothing
    // there.
    struct Case {
        const char* scene;
        const char* open;
        const char* close;
        const char* controls;
        std::function<void(Engine&)> toDriving;
    };
    // Clicks the button component directly, with no pointer position involved. A missing object or
    // button fails the test but returns from this lambda only, so the checks after it still run.
    auto tap = [](Engine& e, const std::string& path) {
        SceneObject* o = e.findPath(path);
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->getComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        b->click();
    };
    const Case cases[] = {
        {Scenes::Career, "HUD/Pause", "Panels/Pause/Card/Resume", "vico_Canvas",
         [&](Engine& e) { tap(e, "Panels/Instructions/Card/Start"); }},
        {Scenes::Parking, "GamePlay/HUD/Pause", "Panels/Pause/Card/Resume", "GamePlay/vico_Canvas",
         [&](Engine& e) { tap(e, "Panels/SkipPanel/Skip"); }},
        {Scenes::FreeRide, "HUD/Pause", "Panels/Pause/Card/Resume", "vico_Canvas", [](Engine&) {}},
        {Scenes::FreeRide, "HUD/SettingsButton", "Panels/Settings/Card/Close", "vico_Canvas", [](Engine&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.open);
        // A fresh app per row keeps a paused time scale or a saved value from leaking into the
        // next scene.
        HeadlessApp app;
        installContent(app.engine(), kContent);
        // Both level choices are stored for every row, whichever scene it loads, and before the
        // scene starts.
        app.engine().store().SetInt("Level", 1);
        app.engine().store().SetInt("Parking", 1);
        app.engine().scenes().loadScene(c.scene);
        app.run(1);
        c.toDriving(app.engine());
        app.step();
        // A missing object counts as hidden, so a mistyped path could satisfy the later
        // EXPECT_FALSE. The ASSERT_TRUE below rules that out by first finding the controls
        // visible. Asking activeInHierarchy also covers controls hidden through their parent.
        auto shown = [&](const char* path) {
            SceneObject* o = app.engine().findPath(path);
            return o && o->activeInHierarchy();
        };
        ASSERT_TRUE(shown(c.controls));
        tap(app.engine(), c.open);
        app.step();
        EXPECT_EQ(app.engine().time().timeScale, 0) << "the game runs on behind the panel";
        EXPECT_FALSE(shown(c.controls));
        tap(app.engine(), c.close);
        app.step();
        EXPECT_EQ(app.engine().time().timeScale, 1);
        EXPECT_TRUE(shown(c.controls));
    }
}

// Plays `script` with the real binary from `scene`, on a saved game of its own.
void playScript(const std::string& scene, const std::string& script) {
    auto r = test::runHeadlessScript(script, scene);
    // Both signs of success are required: a clean exit alone would not show that the script ran to
    // its end.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("script: passed"), std::string::npos) << r.output;
}

TEST(FreeRideScript, FromTheStartIntoTheRiverThroughTheBinary) {
    // In the script a key line names the key and then its new state, so "key up down" presses the
    // up arrow and "key up up" releases it. Names starting with @ go through a field of the
    // manager, the others are scene paths. The 18 seconds have to cover the whole drive to the
    // water.
    playScript(Scenes::FreeRide,
               "# Drive straight on from the start point, off the slipway and into the river.\n"
               "expect scene SampleScene 3\n"
               "expect active Bus0\n"
               "expect inactive Panels/Fail\n"
               "expect text HUD/CoinBox/Count 0\n"
               "seconds 1\n"
               "key up down\n"
               "seconds 18\n"
               "expect active @FreeRideManager.FailPanel\n"
               "expect inactive @FreeRideManager.vico_Canvas\n"
               "key up up\n"
               "tap Panels/Fail/Card/Home\n"
               "frames 2\n"
               "expect scene MainMenu\n");
}

TEST(FreeRideScript, FromTheMenuIntoTheRideThroughTheBinary) {
    // Without a menu entry in the content folder there is nothing to start from, so the test is
    // skipped rather than failed.
    if (!SceneLoader(kContent).entry(Scenes::MainMenu)) GTEST_SKIP() << "no menu scene yet";
    // The two stored values are set before the menu is used. Mode 3 is the value that
    // StartloadingTest pairs with the free-ride scene, and the eight seconds leave room for the
    // change of scene.
    playScript(Scenes::MainMenu,
               "set int Privacy 1\n"
               "set int BuyFreeMode 1\n"
               "seconds 1\n"
               "expect scene MainMenu\n"
               "call gui.SelectModern\n"
               "expect int Mode 3\n"
               "seconds 8\n"
               "expect scene SampleScene 3\n"
               "expect active Bus0\n"
               "expect inactive Bus1\n"
               "expect active vico_Canvas\n"
               "tap HUD/Pause\n"
               "expect active Panels/Pause\n"
               "tap Panels/Pause/Card/Resume\n"
               "expect inactive Panels/Pause\n");
}

}  // namespace
}  // namespace pv
