// A scene file with a city block, a gate trigger on the road and a bus: scripted throttle and
// steering take the bus once round the block, through the gate exactly once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "packages/vehicle/BusController.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

const char* kBlock = R"({
  "objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"component": "BoxCollider", "size": [400, 1, 400]}]},
    {"name": "Block", "transform": {"position": [0, 6, 0]},
     "components": [{"component": "BoxCollider", "size": [40, 12, 40]}]},
    {"name": "Kerb", "transform": {"position": [-30, 0.075, 8]},
     "components": [{"component": "BoxCollider", "size": [14, 0.15, 4]}]},
    {"name": "Gate", "transform": {"position": [30, 2, 0]},
     "components": [{"component": "BoxCollider", "isTrigger": true, "size": [12, 4, 2]}]},
    {"name": "Bus", "tag": "Player", "transform": {"position": [-30, 0, -30]},
     "components": [
       {"component": "RigidBody", "mass": 12000},
       {"component": "BoxCollider", "size": [2.5, 2.6, 12], "center": [0, 1.65, 0]},
       {"component": "BusController", "highSpeedSteerAngle": 12, "highSpeedSteerAngleAtSpeed": 50}
     ]}
  ]
})";

// Counts the gate messages each side hears.
class GateCount : public Component {
public:
    int enters = 0, stays = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerStay(Collider&) override { ++stays; }
    void onTriggerExit(Collider&) override { ++exits; }
};

// Signed angle (degrees, + to the right) from the bus's heading to a point.
float headingError(const Transform& t, Vector3 target) {
    Vector3 to = target - t.position();
    to.y = 0;
    Vector3 f = t.forward();
    f.y = 0;
    float a = Vector3::angle(f, to);
    return Vector3::cross(f, to).y >= 0 ? a : -a;
}

TEST(BusControllerScene, DrivesRoundTheBlockThroughTheGateOnce) {
    HeadlessApp app;
    SceneLoader loader(PARVOLO_SOURCE_DIR "/tests/data", TagList::builtin(), {});
    app.loadBuilt("Block", [&](Scene& s) { loader.loadText(kBlock, "block.json", s); });
    SceneObject* bus = app.engine().findPath("Bus");
    SceneObject* gate = app.engine().findPath("Gate");
    ASSERT_TRUE(bus && gate);
    auto* atGate = gate->addComponent<GateCount>();
    auto* onBus = bus->addComponent<GateCount>();
    auto* ctl = bus->getComponent<BusController>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_FLOAT_EQ(ctl->highSpeedSteerAngle, 12);

    // Clockwise round the block: north, east, south, west, and stop where it started.
    const Vector3 route[] = {{-30, 0, 30}, {30, 0, 30}, {30, 0, -30}, {-30, 0, -30}};
    size_t next = 0;
    float seconds = 0;
    while (next < 4 && seconds < 120) {
        const Transform& t = bus->transform();
        Vector3 target = route[next];
        Vector3 flat = t.position();
        flat.y = 0;
        if (Vector3::distance(flat, target) < (next == 3 ? 4.0f : 9.0f)) {
            ++next;
            continue;
        }
        float steer = Mathf::clamp(headingError(t, target) / 20.0f, -1.0f, 1.0f);
        float wanted = std::fabs(steer) > 0.5f ? 15.0f : 30.0f;
        float err = wanted - ctl->speedKmh();
        ctl->setInput({.steer = steer, .throttle = Mathf::clamp01(err * 0.2f), .brake = Mathf::clamp01(-err * 0.2f)});
        app.step();
        seconds += float(app.frameTime);
    }
    // Brake to a stop and let go (held on, the brake would start reversing).
    ctl->setInput({.brake = 1});
    for (int i = 0; i < 600 && std::fabs(ctl->speedKmh()) > 0.5f; ++i) app.step();
    ctl->setInput({});
    app.run(2.0);

    EXPECT_EQ(next, 4u) << "the bus did not finish the lap in " << seconds << " s";
    EXPECT_LT(seconds, 60.0f);
    EXPECT_EQ(atGate->enters, 1);
    EXPECT_EQ(atGate->exits, 1);
    EXPECT_GT(atGate->stays, 0);
    EXPECT_EQ(onBus->enters, 1) << "the bus hears the gate too";
    EXPECT_EQ(onBus->exits, 1);
    EXPECT_GT(bus->transform().up().y, 0.99f);
    EXPECT_LT(Vector3::distance(bus->transform().position(), {-30, 0, -30}), 8.0f);
    EXPECT_LT(std::fabs(ctl->speedKmh()), 0.5f);
}

}  // namespace
