#pragma once
// A flat proving ground on real Bullet for one of the game's bus prefabs, and the figures a bus is
// sold on: 0-50 km/h, top speed, the stop from 50 km/h and the turning circle. Each figure is
// measured from a fresh start in fixed 1/60 s frames, so the figures do not depend on the machine.
// Header-only: the behaviour tests and bench/bus_figures measure through it.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "packages/vehicle/BusController.h"

namespace pv::test {

struct BusFigures {
    float seconds0To50 = 0;   // s from rest at full throttle
    float topKmh = 0;         // km/h at full throttle on the flat, once it no longer gains
    float stopFrom50 = 0;     // m from 50 km/h to rest at full brake
    float turningCircle = 0;  // m, diameter of the path of the bus's centre on full lock at 5 km/h
    float minUpright = 1;     // the least up.y on full lock from top speed (1 = level)
};

class BusProvingGround {
public:
    // `prefab`: "CityBus0" .. "CityBus2" from the game's content folder.
    explicit BusProvingGround(const std::string& prefab, const std::string& content = PARVOLO_SOURCE_DIR "/content") {
        TypeRegistry::instance().resetAllStatics();
        engine_ = std::make_unique<Engine>(EngineOptions{});
        const std::string scene = "Bus proving ground";
        SceneManager::registerBuilder(scene, [prefab, content](Scene& s) {
            SceneLoader(content).loadText(R"({"objects": [
                {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
                 "components": [{"component": "BoxCollider", "size": [6000, 1, 6000]}]},
                {"prefab": ")" + prefab + R"(", "name": "Bus", "active": true,
                 "transform": {"position": [0, 0, -2900]}}]})",
                                          "proving ground", s);
        });
        engine_->scenes().setBuildList({scene});
        engine_->scenes().loadScene(scene);
        run(1.5f);  // settle on the springs
        bus_ = engine_->findPath("Bus");
        ctl_ = bus_ ? bus_->getComponent<BusController>() : nullptr;
    }

    BusController* controller() const { return ctl_; }
    float kmh() const { return ctl_->speedKmh(); }
    Vector3 position() const { return bus_->transform().position(); }
    Engine& engine() { return *engine_; }

    void step() { engine_->frame(kFrame); }
    void run(float seconds, const std::function<void()>& perFrame = {}) {
        for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) {
            if (perFrame) perFrame();
            step();
        }
    }
    // Steps until `done` holds or `limit` seconds pass; the seconds taken (or `limit`).
    float runUntil(float limit, const std::function<bool()>& done, const std::function<void()>& perFrame = {}) {
        float t = 0;
        while (t < limit) {
            if (perFrame) perFrame();
            step();
            t += kFrame;
            if (done()) return t;
        }
        return limit;
    }
    void input(float throttle, float brake, float steer = 0) {
        ctl_->setInput({.steer = steer, .throttle = throttle, .brake = brake});
    }
    // Holds a speed with the pedals.
    void cruise(float targetKmh, float steer) {
        float err = targetKmh - kmh();
        input(Mathf::clamp01(err * 0.3f), Mathf::clamp01(-err * 0.3f), steer);
    }

    // The whole set of figures, each from its own fresh ground.
    static BusFigures measure(const std::string& prefab) {
        BusFigures f;
        {
            BusProvingGround g(prefab);
            g.input(1, 0);
            f.seconds0To50 = g.runUntil(60, [&] { return g.kmh() >= 50; });
            f.topKmh = g.topSpeed();
            f.minUpright = g.fullLockUpright();
        }
        {
            BusProvingGround g(prefab);
            g.input(1, 0);
            g.runUntil(60, [&] { return g.kmh() >= 50; });
            Vector3 from = g.position();
            g.input(0, 1);
            g.runUntil(20, [&] { return g.kmh() < 0.2f; });
            Vector3 d = g.position() - from;
            f.stopFrom50 = std::sqrt(d.x * d.x + d.z * d.z);
        }
        {
            BusProvingGround g(prefab);
            f.turningCircle = 2 * g.turningRadius(5);
        }
        return f;
    }

    // Full throttle until the speed gains less than 0.05 km/h in 5 s; the speed then.
    float topSpeed() {
        input(1, 0);
        float last = -1;
        for (int i = 0; i < 60 && kmh() - last >= 0.05f; ++i) {
            last = kmh();
            run(5);
        }
        return kmh();
    }
    // From where it is, full lock to the right at full throttle for 12 s: the least up.y.
    float fullLockUpright() {
        float least = 1;
        run(12, [&] {
            input(1, 0, 1);
            least = std::min(least, bus_->transform().up().y);
        });
        return least;
    }
    // At `atKmh` on full lock to the right: the radius of the circle the bus's centre drives.
    float turningRadius(float atKmh) {
        run(25, [&] { cruise(atKmh, 1); });
        Vector3 a = position();
        run(1.5f, [&] { cruise(atKmh, 1); });
        Vector3 b = position();
        run(1.5f, [&] { cruise(atKmh, 1); });
        return circleRadius(a, b, position());
    }

    // Radius of the circle through three points of a path on the ground.
    static float circleRadius(Vector3 a, Vector3 b, Vector3 c) {
        float ab = Vector3::distance(a, b), bc = Vector3::distance(b, c), ca = Vector3::distance(c, a);
        float area2 = std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
        return area2 < 1e-6f ? 1e9f : ab * bc * ca / (2 * area2);
    }

    static constexpr float kFrame = 1.0f / 60;

private:
    std::unique_ptr<Engine> engine_;
    SceneObject* bus_ = nullptr;
    BusController* ctl_ = nullptr;
};

}  // namespace pv::test
