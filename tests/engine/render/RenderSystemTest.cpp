/*
 * Checks what the render system puts into the frame it collects from the scene: cameras, meshes,
 * light, fog and textures. The tests build objects in a headless app, step once through frame(),
 * and read the collected result. One test plugs in a pose provider to see drawn poses depart from
 * the objects' transforms. The frame comes back by reference, so values needed later are read
 * before the next step.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PoseProvider.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// Stands in for the physics system: one object drawn at a fixed pose.
class FixedPose : public PoseProvider {
  public:
    const SceneObject* body = nullptr;
    Vector3 position;
    Quaternion rotation;
    // Returning false leaves the object to its own transform. Only the body gets the fixed pose,
    // so anything seen on its children has to come through the hierarchy.
    bool interpolatedPose(const SceneObject& obj, Vector3& p, Quaternion& r) const override {
        if (&obj != body) return false;
        p = position;
        r = rotation;
        return true;
    }
};

class RenderSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { app.step(); }
    MeshRenderer* renderer(const char* name, SceneObject* parent = nullptr) {
        SceneObject* o = app.engine().createObject(name, parent);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = Assets::mesh("box");
        return r;
    }
    // The step is what collects the scene, so each call shows the changes made just before it.
    const RenderFrame& frame() {
        app.step();
        return app.engine().renderFrame();
    }
    HeadlessApp app;
};

TEST_F(RenderSystemTest, CamerasAreSortedByDepthWithTheirViewports) {
    auto* mainCam = app.engine().createObject("Main")->addComponent<Camera>();
    auto* map = app.engine().createObject("MiniMap")->addComponent<Camera>();
    mainCam->depth = 0;
    map->depth = 5;
    map->rect = {0.75f, 0.7f, 0.25f, 0.3f};
    map->orthographic = true;
    map->orthographicSize = 40;
    map->clearFlags = CameraClearFlags::Depth;
    map->transform().setPosition({3, 80, 4});
    // Changing the depth after creation shows that the order comes from the current value: the
    // mini-map at 5 now precedes the main camera at 9.
    mainCam->depth = 9;  // now the mini-map draws first
    const RenderFrame& f = frame();
    ASSERT_EQ(f.cameras.size(), 2u);
    EXPECT_EQ(f.cameras[0].depth, 5);
    EXPECT_TRUE(f.cameras[0].orthographic);
    // Clearing only depth keeps the picture already drawn beneath the mini-map's corner.
    EXPECT_FALSE(f.cameras[0].clearColor);
    EXPECT_FLOAT_EQ(f.cameras[0].vx, 0.75f);
    EXPECT_EQ(f.cameras[0].position, (Vector3{3, 80, 4}));
    // The main camera keeps its default clear flags, which draw the sky.
    EXPECT_TRUE(f.cameras[1].skybox);
    map->setEnabled(false);
    EXPECT_EQ(frame().cameras.size(), 1u);
    EXPECT_EQ(Camera::main(app.engine()), mainCam);
}

TEST_F(RenderSystemTest, OnlyShownEnabledRenderersAreDrawn) {
    MeshRenderer* a = renderer("A");
    MeshRenderer* b = renderer("B");
    // A renderer without a mesh adds nothing to the frame, hence two entries for three renderers.
    renderer("C")->mesh = nullptr;
    EXPECT_EQ(frame().meshes.size(), 2u);
    a->gameObject().setActive(false);
    EXPECT_EQ(frame().meshes.size(), 1u);
    b->setEnabled(false);
    EXPECT_EQ(frame().meshes.size(), 0u);
    // The object is shown again before it is destroyed, so the empty frame at the end comes from
    // the destruction and not from its being hidden. B is still disabled.
    a->gameObject().setActive(true);
    app.engine().destroy(&a->gameObject());
    app.step();
    EXPECT_EQ(frame().meshes.size(), 0u);
}

TEST_F(RenderSystemTest, NothingIsCollectedWhileNothingDraws) {
    MeshRenderer* a = renderer("A");
    a->gameObject().addComponent<Camera>();
    // The engine still steps while not drawn; only the collecting is left out, and it resumes with
    // the same objects.
    app.engine().setDrawn(false);
    EXPECT_TRUE(frame().meshes.empty());
    EXPECT_TRUE(frame().cameras.empty());
    app.engine().setDrawn(true);
    EXPECT_EQ(frame().meshes.size(), 1u);
    EXPECT_EQ(frame().cameras.size(), 1u);
}

TEST_F(RenderSystemTest, BodyPoseCarriesItsChildren) {
    MeshRenderer* bus = renderer("Bus");
    MeshRenderer* wheel = renderer("Wheel", &bus->gameObject());
    // With the provider the wheel should appear at (12, 0, -1): the offset (1, 0, 2) turns into
    // (2, 0, -1) and is added to the bus at (10, 0, 0).
    wheel->transform().setLocalPosition({1, 0, 2});
    FixedPose poses;
    poses.body = &bus->gameObject();
    poses.position = {10, 0, 0};
    poses.rotation = Quaternion::euler(0, 90, 0);
    app.engine().system<RenderSystem>()->setPoseProvider(&poses);
    const RenderFrame& f = frame();
    ASSERT_EQ(f.meshes.size(), 2u);
    Vector3 busAt = f.meshes[0].world.multiplyPoint({});
    Vector3 wheelAt = f.meshes[1].world.multiplyPoint({});
    EXPECT_NEAR(busAt.x, 10, 1e-4f);
    // Turned 90 degrees about y: local +z becomes +x and local +x becomes -z.
    EXPECT_NEAR(wheelAt.x, 12, 1e-4f);
    EXPECT_NEAR(wheelAt.z, -1, 1e-4f);
    // The provider is a local object while the app belongs to the fixture, so the pointer must be
    // cleared before the test ends. The wheel then falls back to its transform, at x = 1.
    app.engine().system<RenderSystem>()->setPoseProvider(nullptr);
    EXPECT_NEAR(frame().meshes[1].world.multiplyPoint({}).x, 1, 1e-4f);
}

TEST_F(RenderSystemTest, SunAmbientAndFogComeFromTheScene) {
    const RenderFrame& before = frame();
    EXPECT_TRUE(before.fog);
    auto* sun = app.engine().createObject("Sun")->addComponent<Light>();
    sun->intensity = 0.7f;
    // A pitch of 90 degrees turns the light's forward axis straight down, so its y becomes -1.
    sun->transform().setRotation(Quaternion::euler(90, 0, 0));
    auto* rs = app.engine().createObject("Settings")->addComponent<RenderSettings>();
    rs->fog = false;
    rs->ambientLight = Color::red();
    const RenderFrame& f = frame();
    EXPECT_FLOAT_EQ(f.sun.intensity, 0.7f);
    EXPECT_NEAR(f.sun.direction.y, -1, 1e-4f);
    EXPECT_FALSE(f.fog);
    EXPECT_EQ(f.ambient, Color::red());
    // Hidden settings no longer count, and fog returns to the default seen in the first frame.
    rs->gameObject().setActive(false);
    EXPECT_TRUE(frame().fog);
}

TEST_F(RenderSystemTest, ModelAtlasIsUsedUnlessTheMaterialHasATexture) {
    MeshRenderer* r = renderer("Bus");
    r->mesh = Assets::mesh({{"model", "bus"}, {"paint", "#d04020"}});
    ASSERT_NE(r->mesh->texture, nullptr);
    EXPECT_EQ(frame().meshes[0].texture, r->mesh->texture);
    TexturePtr own = Assets::texture({{"type", "solid"}});
    // material() gives this renderer its own copy, and a texture there takes precedence over the
    // one that came with the mesh.
    r->material()->mainTexture = own;
    EXPECT_EQ(frame().meshes[0].texture, own);
}

}  // namespace
