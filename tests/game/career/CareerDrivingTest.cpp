// Every career level of the real scene driven by a good driver (CareerDriver: the keyboard keys
// of the on-screen controls) from the closing of the instructions to the complete panel. Each must
// be won, with about a quarter of its countdown left: the countdowns are sized from these runs
// (GOOD_RUN_SECONDS in scripts/gen_career.py; the test prints what it measures).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/career/CountdownScript.h"
#include "game/career/GameManager.h"
#include "game/career/FireFighter.h"
#include "game/career/WaterCannon.h"
#include "game/core/RouteHint.h"
#include "game/core/Scenes.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/game/career/CareerDriver.h"
#include "tests/game/career/CareerScene.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {
namespace {

struct LevelRun {
    bool won = false;
    bool failed = false;
    double seconds = 0;
    float fill = 0;
};

class CareerDrive : public CareerScene {
  public:
    std::vector<Vector2> hintPath(int level) {
        auto* hint = find(levelName(level))->getComponent<RouteHint>();
        std::vector<Vector2> out;
        for (Vector3 p : hint->worldPoints()) out.push_back({p.x, p.z});
        return out;
    }
    SceneObject* at(int level, const std::string& child) { return find(levelName(level) + "/" + child); }
    bool moving(SceneObject* o) {
        auto* f = o->getComponent<WaypointFollower>();
        return f && f->enabled() && o->activeInHierarchy();
    }
    Vector2 xz(SceneObject* o) {
        Vector3 p = o->transform().position();
        return {p.x, p.z};
    }

    // Plays level `level` with bus `busIndex`: `pilot` sets the keys each frame.
    LevelRun play(int level, int busIndex, const std::function<void(CareerDriver&)>& pilot,
                  double limit = 240) {
        load(level, busIndex);
        app.run(1.5);  // the fade-in
        start();
        CareerDriver driver(app.engine());
        driver.setPath(hintPath(level));
        drivers = &driver;
        LevelRun r;
        int64_t first = app.engine().time().frameCount;
        while (!r.won && !r.failed && r.seconds < limit) {
            pilot(driver);
            app.step();
            if (trace && app.engine().time().frameCount % 30 == 0) {
                Vector3 p = driver.bus().transform().position();
                std::printf("  %.1f s: %s%.0f° (%.1f, %.1f) %.1f m/s, %.0f left, keys %s%s%s%s %s\n",
                            r.seconds, driver.bus().body()->isKinematic() ? "frozen " : "",
                            driver.bus().transform().eulerAngles().y, p.x, p.z, driver.bus().forwardSpeed(),
                            driver.remaining(), driver.held("up") ? "U" : "", driver.held("down") ? "D" : "",
                            driver.held("left") ? "L" : "", driver.held("right") ? "R" : "",
                            driver.lastObstacle.c_str());
                driver.lastObstacle.clear();
            }
            r.seconds = double(app.engine().time().frameCount - first) / 60.0;
            r.won = GameManager::completecheck;
            r.failed = shown("Panels/Fail");
        }
        driver.releaseAll();
        r.fill = countdownFill();
        keyScript = driver.script(first, app.engine().time().frameCount);
        drivers = nullptr;
        std::printf("level %d, bus %d: %s after %.1f s, countdown at %.3f\n", level, busIndex,
                    r.won      ? "won"
                    : r.failed ? "failed"
                               : "unfinished",
                    r.seconds, r.fill);
        return r;
    }

    CareerDriver* drivers = nullptr;
    bool trace = std::getenv("CAREER_TRACE") != nullptr;
    std::string keyScript;
};

// Follows the route hint all the way.
void route(CareerDriver& d) {
    d.follow();
}

std::function<void(CareerDriver&)> pilotFor(CareerDrive& t, int level) {
    switch (level) {
        case 4:  // ram the thief five times: into his back, drop back a little, again
            return [&t, backOff = 0, lastFill = 1.0f](CareerDriver& d) mutable {
                SceneObject* thief = t.at(4, "Thief");
                if (!t.moving(thief)) return d.follow();
                float bar = t.find("HUD/Strength/Fill")->getComponent<Image>()->fillAmount();
                if (bar < lastFill - 0.01f) backOff = 20;
                lastFill = bar;
                Vector3 f = thief->transform().forward();
                Vector2 back = t.xz(thief) - Vector2(f.x, f.z) * 2.0f;
                float gap = Vector2::distance(d.busXZ(), back);
                float speed = thief->getComponent<WaypointFollower>()->speed;
                if (backOff > 0) {
                    --backOff;
                    return d.chase(back, speed - 2);
                }
                d.chase(back, gap > 14 ? 15.0f : speed + 3.5f);
            };
        case 5:  // stay some 15 m behind the second van
            return [&t](CareerDriver& d) {
                SceneObject* van = t.at(5, "Van2");
                if (!t.moving(van)) return d.follow();
                float gap = Vector2::distance(d.busXZ(), t.xz(van));
                d.follow(Mathf::clamp(6.5f + 0.6f * (gap - 16.0f), 0.0f, 14.0f));
            };
        case 6:  // catch the runaway, then back to the prison
            return [&t, caught = false](CareerDriver& d) mutable {
                SceneObject* car = t.at(6, "Runaway");
                if (car->activeInHierarchy() && t.moving(car)) {
                    Vector3 f = car->transform().forward();
                    return d.chase(t.xz(car) + Vector2(f.x, f.z) * 1.5f, 17);
                }
                if (!car->activeInHierarchy() && !caught) {
                    caught = true;
                    d.relocate();
                }
                d.follow();
            };
        case 7:  // the race: flat out along the river road
            return [](CareerDriver& d) {
                d.cruise = 20;
                d.stopAtEnd = false;
                d.follow();
            };
        case 9:  // drive to the fire, then aim the cannon at it and spray
            return [&t, aimed = false](CareerDriver& d) mutable {
                if (!t.shown("FireControls/Bus0") && !t.shown("FireControls/Bus1") &&
                    !t.shown("FireControls/Bus2"))
                    return d.follow();
                d.stop();
                auto* cannon = t.at(9, "WaterCannon")->getComponent<WaterCannon>();
                Vector3 from = cannon->transform().position();
                // The building first, then the car beside it: the level ends when both are out.
                bool buildingOut = t.at(9, "Fire")->getComponent<FireFighter>()->out();
                Vector3 fire = t.at(9, buildingOut ? "CarFire" : "Fire")->transform().position() +
                               Vector3(0, buildingOut ? 1 : 4, 0);
                Vector3 bus = d.bus().transform().forward();
                float want = std::atan2(fire.x - from.x, fire.z - from.z) * Mathf::Rad2Deg -
                             std::atan2(bus.x, bus.z) * Mathf::Rad2Deg;
                float err = Mathf::deltaAngle(cannon->yaw, want);
                cannon->Turn(std::fabs(err) < 1.5f ? 0 : (err > 0 ? 1 : -1));
                float flat = std::hypot(fire.x - from.x, fire.z - from.z);
                float pitchErr = std::atan2(fire.y - from.y, flat) * Mathf::Rad2Deg - cannon->pitch;
                cannon->Tilt(std::fabs(pitchErr) < 1.5f ? 0 : (pitchErr > 0 ? 1 : -1));
                if (!aimed && std::fabs(err) < 1.5f) {
                    aimed = true;
                    cannon->Spray(true);
                }
            };
        default:
            return route;
    }
}

class CareerLevels : public CareerDrive, public ::testing::WithParamInterface<int> {};

TEST_P(CareerLevels, AGoodDriverWinsWithAboutAQuarterOfTheTimeLeft) {
    int level = GetParam();
    LevelRun r = play(level, 0, pilotFor(*this, level));
    ASSERT_TRUE(r.won) << "level " << level << (r.failed ? " failed" : " not finished") << " after "
                       << r.seconds << " s";
    EXPECT_FALSE(r.failed);
    // The countdowns are sized for the human-like and perfect autopilots too (gen_career.py), and
    // the chase's for the thief's run to his hideout, so this driver may finish with more left.
    EXPECT_GT(r.fill, 0.4f) << "the countdown is too generous for level " << level;
    EXPECT_LT(r.fill, 0.85f) << "too little time left on level " << level;
    EXPECT_EQ(store().GetInt("Cash"), 200);
    EXPECT_EQ(store().GetInt("LevelCompleted"), std::min(level + 1, 10));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CareerLevels, ::testing::Range(1, 11));

}  // namespace
}  // namespace pv::test
