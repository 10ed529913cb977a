// Traffic in the real free-ride city never drives through itself: a car broken down just past a
// corner makes a queue that reaches back round the corner, and no car of it runs into the one
// ahead (its look-ahead starting inside that car) to drive on merged with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/Scenes.h"
#include "game/vehicle/TrafficAI.h"
#include "packages/waypoints/WaypointFollower.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

// Whether a corner of box `a`'s ground outline (less a small margin) lies inside box `b`.
bool cornerInside(const BoxCollider& a, const BoxCollider& b) {
    const Transform& ta = a.transform();
    const Transform& tb = b.transform();
    const float margin = 0.05f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vector3 local = a.center + Vector3{sx * (a.size.x / 2 - margin), 0, sz * (a.size.z / 2 - margin)};
            Vector3 inB = tb.inverseTransformPoint(ta.transformPoint(local)) - b.center;
            if (std::fabs(inB.x) < b.size.x / 2 && std::fabs(inB.z) < b.size.z / 2) return true;
        }
    return false;
}

TEST(TrafficScene, AQueueRoundACornerNeverDrivesThroughTheCarAhead) {
    // Where a car has broken down on the long route, past its corner at the north-east of the
    // city (the corner's exit is at z 206): the queue behind it stands on the straight, in the
    // corner's exit and round the corner.
    for (float brokenAt : {182.0f, 186.0f, 190.0f}) {
        SCOPED_TRACE(brokenAt);
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        app.engine().store().SetFloat("musicVol", 1);
        app.engine().scenes().loadScene(Scenes::FreeRide);
        app.step();
        ASSERT_EQ(app.engine().scenes().activeSceneName(), Scenes::FreeRide);

        SceneObject* broken = app.engine().createObject("BrokenDown");
        broken->tag = "Traffic";
        broken->transform().setPosition({213.25f, 0.8f, brokenAt});
        broken->addComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.4f};
        broken->addComponent<RigidBody>()->setKinematic(true);

        std::vector<SceneObject*> cars = app.engine().findAllWithTag("Vehicle");
        std::vector<BoxCollider*> bodies;
        for (SceneObject* car : cars)
            bodies.push_back(car->transform().find("Body")->gameObject().getComponent<BoxCollider>());
        bodies.push_back(broken->getComponent<BoxCollider>());
        ASSERT_GE(bodies.size(), 20u);

        int overlaps = 0;
        for (int sample = 0; sample < 4 * 150 && overlaps == 0; ++sample) {
            app.run(0.25);
            for (size_t i = 0; i < bodies.size(); ++i)
                for (size_t j = i + 1; j < bodies.size(); ++j)
                    if (cornerInside(*bodies[i], *bodies[j]) || cornerInside(*bodies[j], *bodies[i])) {
                        ADD_FAILURE()
                            << bodies[i]->gameObject().path() << " and " << bodies[j]->gameObject().path()
                            << " overlap after " << (sample + 1) * 0.25 << " s";
                        ++overlaps;
                    }
        }
        // The queue formed and reached back round the corner.
        int queued = 0, roundTheCorner = 0;
        for (SceneObject* car : cars) {
            Vector3 p = car->transform().position();
            if (car->getComponent<WaypointFollower>()->speed != 0) continue;
            if (std::fabs(p.x - 213.25f) < 25 && p.z > brokenAt && p.z < 240) ++queued;
            if (p.z > 206) ++roundTheCorner;
        }
        EXPECT_GE(queued, 3) << "a queue stands behind the broken-down car";
        EXPECT_GE(roundTheCorner, 1) << "the queue reaches back round the corner";
    }
}

}  // namespace
}  // namespace pv
