// The navigation marker display: the distance it stores under "Maonnisiri" and where it puts the
// markers on screen.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "packages/markers/NavigationMarker.h"
#include "packages/markers/NavigationTarget.h"
#include "packages/markers/ScreenProjection.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

// Moves its object along +x during update, as a waypoint follower would.
class Pusher : public Component {
  public:
    void update() override { transform().translate({1, 0, 0}, true); }
};

class NavigationMarkerTest : public ::testing::Test {
  protected:
    // A bus at the origin, a camera at the origin looking along +z, a canvas with the display,
    // and targets at the given positions (enabled in that order).
    void build(std::vector<Vector3> at) {
        app.loadBuilt("Markers", [=, this](Scene& s) {
            bus = s.createObject("Bus");
            bus->tag = "Player";
            SceneObject* cam = s.createObject("Camera");
            cam->tag = "MainCamera";
            camera = cam->addComponent<Camera>();
            camera->fieldOfView = 60;
            SceneObject* canvas = s.createObject("Canvas");
            canvas->addComponent<Canvas>();
            canvas->addComponent<RectTransform>()->stretch();
            SceneObject* layer = s.createObject("Markers", canvas);
            layer->addComponent<RectTransform>()->stretch();
            display = layer->addComponent<NavigationMarker>();
            display->edgeMargin = 40;
            for (size_t i = 0; i < at.size(); ++i) {
                SceneObject* t = s.createObject("Target" + std::to_string(i));
                t->transform().setPosition(at[i]);
                targets.push_back(t->addComponent<NavigationTarget>());
            }
        });
        app.step();
    }
    float stored() { return app.engine().store().GetFloat("Maonnisiri"); }
    Vector2 markerPixel(NavigationTarget* t) {
        for (Transform* c : display->transform().children())
            if (c->owner()->name == "Marker " + t->gameObject().name) {
                auto p = UiSystem::of(app.engine())->screenPointOf(*c->owner());
                EXPECT_TRUE(p.has_value());
                return p.value_or(Vector2{-1, -1});
            }
        ADD_FAILURE() << "no marker for " << t->gameObject().name;
        return {-1, -1};
    }
    bool markerShown(NavigationTarget* t) { return markerShown(t->gameObject().name); }
    bool markerShown(const std::string& targetName) {
        for (Transform* c : display->transform().children())
            if (c->owner()->name == "Marker " + targetName) return c->owner()->activeSelf();
        return false;
    }

    HeadlessApp app;
    SceneObject* bus = nullptr;
    Camera* camera = nullptr;
    NavigationMarker* display = nullptr;
    std::vector<NavigationTarget*> targets;
};

TEST_F(NavigationMarkerTest, TheLastEnabledTargetsDistanceWins) {
    build({{0, 0, 10}, {0, 25, 0}});
    EXPECT_FLOAT_EQ(stored(), 25.0f);
    EXPECT_EQ(display->lastDistances(), (std::vector<float>{10.0f, 25.0f}));
    // Disabling the last one leaves the first; showing it again puts it last again.
    targets[1]->setEnabled(false);
    app.step();
    EXPECT_FLOAT_EQ(stored(), 10.0f);
    targets[1]->setEnabled(true);
    targets[0]->gameObject().setActive(false);
    targets[0]->gameObject().setActive(true);  // now enabled after the second
    app.step();
    EXPECT_FLOAT_EQ(stored(), 10.0f);
    EXPECT_EQ(display->lastDistances(), (std::vector<float>{25.0f, 10.0f}));
}

TEST_F(NavigationMarkerTest, DistanceIsTakenAfterEveryUpdateOfTheFrame) {
    build({{0, 0, 10}});
    bus->addComponent<Pusher>();  // the bus moves +1 x each update
    app.step();
    Vector3 b = bus->transform().position();
    EXPECT_FLOAT_EQ(b.x, 1.0f);
    EXPECT_NEAR(stored(), Vector3::distance(b, {0, 0, 10}), 1e-4f);
}

TEST_F(NavigationMarkerTest, WithoutTargetsOrWithoutABusTheKeyIsLeftAlone) {
    build({{0, 0, 10}});
    targets[0]->setEnabled(false);
    app.engine().store().SetFloat("Maonnisiri", 3.5f);
    app.step(3);
    EXPECT_FLOAT_EQ(stored(), 3.5f);
    EXPECT_FALSE(markerShown(targets[0]));
    targets[0]->setEnabled(true);
    bus->setActive(false);
    app.step();
    EXPECT_FLOAT_EQ(stored(), 3.5f);
    EXPECT_TRUE(markerShown(targets[0]));  // the marker still shows the way
}

TEST_F(NavigationMarkerTest, MarkerSitsOverTheTargetAndIsPinnedToTheEdgeOffScreen) {
    build({{0, 0, 10}, {3, 2, 10}, {100, 0, 10}, {0, 0, -10}, {-40, 0, -10}});
    Vector2 c = markerPixel(targets[0]);
    EXPECT_NEAR(c.x, 640, 0.5f);
    EXPECT_NEAR(c.y, 360, 0.5f);
    // Off centre on screen: where the camera projects it (up is toward the window top).
    ScreenPoint sp = worldToScreen(*camera, {3, 2, 10}, 1280, 720);
    EXPECT_TRUE(sp.onScreen);
    float halfH = 10 * std::tan(30 * Mathf::Deg2Rad);
    EXPECT_NEAR(sp.pixel.x, 640 + 3 / (halfH * 1280.0f / 720.0f) * 640, 0.5f);
    EXPECT_NEAR(sp.pixel.y, 360 - 2 / halfH * 360, 0.5f);
    Vector2 p1 = markerPixel(targets[1]);
    EXPECT_NEAR(p1.x, sp.pixel.x, 0.5f);
    EXPECT_NEAR(p1.y, sp.pixel.y, 0.5f);
    // Far right: on the right edge, level with the centre.
    Vector2 r = markerPixel(targets[2]);
    EXPECT_NEAR(r.x, 1280 - 40, 0.5f);
    EXPECT_NEAR(r.y, 360, 0.5f);
    // Dead behind: the bottom edge; behind and to the left: the left edge.
    Vector2 b = markerPixel(targets[3]);
    EXPECT_NEAR(b.x, 640, 0.5f);
    EXPECT_NEAR(b.y, 720 - 40, 0.5f);
    Vector2 l = markerPixel(targets[4]);
    EXPECT_NEAR(l.x, 40, 0.5f);
}

TEST_F(NavigationMarkerTest, AHiddenTargetsMarkerIsHiddenAndADestroyedOnesIsCleanedUp) {
    build({{0, 0, 10}, {0, 0, 20}});
    EXPECT_TRUE(markerShown(targets[0]));
    targets[0]->gameObject().setActive(false);
    app.step();
    EXPECT_FALSE(markerShown(targets[0]));
    EXPECT_TRUE(markerShown(targets[1]));
    const std::string gone = targets[1]->gameObject().name;
    app.engine().destroy(&targets[1]->gameObject());
    app.step(2);
    EXPECT_FALSE(markerShown(gone));
    EXPECT_FLOAT_EQ(stored(), 20.0f);  // the last value written stays
}

}  // namespace
