// Ray casts: triggers never stop a ray, layers filter, and a hit names the body's object.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

struct RayScene {
    HeadlessApp app;
    SceneObject *trigger = nullptr, *wall = nullptr, *bus = nullptr, *busSide = nullptr, *ghostLayer = nullptr;
    PhysicsSystem* phys = nullptr;
    RayScene() {
        app.loadBuilt("Rays", [&](Scene& s) {
            // Along +z from the origin: a trigger at 2, a wall on layer 9 at 4, a bus (body + child box) at 8.
            trigger = s.createObject("Marker");
            trigger->transform().setPosition({0, 0, 2});
            trigger->addComponent<BoxCollider>()->isTrigger = true;
            ghostLayer = s.createObject("Glass");
            ghostLayer->layer = 9;
            ghostLayer->transform().setPosition({0, 0, 4});
            ghostLayer->addComponent<BoxCollider>();
            bus = s.createObject("Bus");
            bus->transform().setPosition({0, 0, 8});
            bus->addComponent<RigidBody>()->kinematic = true;
            busSide = s.createObject("Side", bus);
            // Centred at z 8 with a half size of 1, the side box has its near face at 7, where the
            // ray is expected to hit it.
            busSide->addComponent<BoxCollider>()->size = {2, 2, 2};
            wall = s.createObject("Wall");
            wall->transform().setPosition({0, 0, 20});
            // Near face at 19.5, within the 100 m reach, so the wall is what remains once the
            // glass and the bus are left out.
            wall->addComponent<BoxCollider>()->size = {10, 10, 1};
        });
        phys = app.engine().system<PhysicsSystem>();
    }
};

TEST(Raycast, SkipsTriggersAndHonoursLayers) {
    RayScene r;
    RaycastHit hit;
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Glass") << "the trigger at 2 does not stop the ray";
    // The glass is centred at 4 and its default box reaches 0.5 towards the ray, so the hit is at
    // 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    // The mask clears bit 9, the glass's layer, and leaves the other bits set, so the bus is next
    // in line.
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 9)));
    EXPECT_EQ(hit.gameObject(), r.bus) << "a hit on a body's child collider names the body's object";
    EXPECT_EQ(hit.collider->gameObject().name, "Side");
    EXPECT_EQ(hit.rigidbody, r.bus->getComponent<RigidBody>());
    EXPECT_NEAR(hit.point.z, 7.0f, 1e-3f);

    // The first face left in the mask is at 7, beyond the reach of 3. The trigger at 2 is within
    // reach and must still not count.
    EXPECT_FALSE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 3, hit, ~(1u << 9))) << "out of reach";
    // The last argument names a body to leave out, here the bus, and that covers the collider on
    // its child as well.
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 9), r.bus->getComponent<RigidBody>()));
    EXPECT_EQ(hit.gameObject(), r.wall) << "a vehicle's own casts pass through it";

    r.ghostLayer->layer = 2;  // "Ignore Raycast": left out unless asked for
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject(), r.bus);
    // The same cast now hits the glass again, so layer 2 is missing from the default mask and not
    // from the collision world.
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, PhysicsSystem::AllLayers));
    EXPECT_EQ(hit.gameObject(), r.ghostLayer);
}

TEST(Raycast, FollowsMovedAndHiddenObjects) {
    RayScene r;
    RaycastHit hit;
    r.ghostLayer->setActive(false);
    r.bus->transform().setPosition({0, 0, 12});
    // One step runs between the changes and the cast. The moved bus then has its near face at 12 -
    // 1 = 11.
    r.app.step();
    ASSERT_TRUE(r.phys->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject(), r.bus);
    EXPECT_NEAR(hit.distance, 11.0f, 1e-3f);
}

TEST(Raycast, HitsAStaticTriangleMesh) {
    HeadlessApp app;
    app.loadBuilt("Ramp", [](Scene& s) {
        auto mesh = std::make_shared<MeshData>();
        // A 10 m square at y = 1, two triangles.
        mesh->positions = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
        // Both triangles are wound so that their normals point up, towards the ray that comes from
        // above.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        s.createObject("Road")->addComponent<MeshCollider>()->mesh = mesh;
    });
    RaycastHit hit;
    // The point x = z = 1 lies on the diagonal from vertex 0 to vertex 2, the edge both triangles
    // share, so a gap along it would let the ray through.
    ASSERT_TRUE(app.engine().system<PhysicsSystem>()->raycast({1, 5, 1}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.collider->gameObject().name, "Road");
}

}  // namespace
