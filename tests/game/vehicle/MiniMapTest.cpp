// The mini-map: the camera over the bus, the marker arithmetic on the map's rectangle, markers
// turned with a heading-up map, and the start point that puts every bus in one place.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/MiniMap.h"
#include "game/vehicle/MiniMapMarker.h"
#include "game/vehicle/MiniMapUI.h"
#include "game/vehicle/MiniMapViewport.h"
#include "game/vehicle/StartPOsition.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

using test::HeadlessApp;

void expectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

class MiniMapFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app.engine().setScreenSize(1280, 720);
        app.loadBuilt("Map", [&](Scene& s) {
            bus = s.createObject("Bus");
            SceneObject* canvas = s.createObject("HUD");
            canvas->addComponent<RectTransform>();
            canvas->addComponent<Canvas>();
            SceneObject* mapObj = s.createObject("Map", canvas);
            auto* rect = mapObj->addComponent<RectTransform>();
            rect->anchorMin = rect->anchorMax = {1, 1};
            rect->anchoredPosition = {-150, -150};
            rect->sizeDelta = {200, 160};  // local bounds x -100..100, y -80..80
            map = mapObj->addComponent<MiniMapUI>();
            map->Target = Ref<Transform>(&bus->transform());
        });
    }
    HeadlessApp app;
    SceneObject* bus = nullptr;
    MiniMapUI* map = nullptr;
};

TEST_F(MiniMapFixture, WorldPositionsBecomeMapPointsAroundTheBus) {
    bus->transform().setPosition({100, 7, -40});
    struct Case {
        Vector3 world;
        float zoom;
        Vector2 want;
    } cases[] = {
        {{103, 7, -38}, 10, {30, 20}},  // 3 east, 2 north at the default zoom
        {{100, 50, -40}, 10, {0, 0}},   // height does not count
        {{96, 0, -45}, 2, {-8, -10}},   // west and south
        {{103, 7, -38}, 0.5f, {1.5f, 1}},
    };
    for (const Case& c : cases) {
        map->zoomLevel = c.zoom;
        expectNear(map->TransformPosition(c.world), c.want);
    }
}

TEST_F(MiniMapFixture, PointsOutsideTheRectangleComeBackOnItsEdge) {
    struct Case {
        Vector2 point, want;
    } cases[] = {
        {{150, 20}, {100, 20}},       // past the right edge, y inside: on the right edge
        {{-130, -150}, {-100, -80}},  // past a corner: in the corner
        {{40, 95}, {40, 80}},        {{-20, 30}, {-20, 30}},  // inside: unchanged
        {{100, -80}, {100, -80}},                             // on the edge already
    };
    for (const Case& c : cases) expectNear(map->MoveInside(c.point), c.want);
}

TEST_F(MiniMapFixture, MarkersTurnWithAHeadingUpMapAndFollowTheNearestTarget) {
    SceneObject* markerObj = app.engine().createObject("Marker", app.engine().findPath("HUD/Map"));
    auto* rect = markerObj->addComponent<RectTransform>();
    auto* marker = markerObj->addComponent<MiniMapMarker>();
    marker->map = Ref<MiniMapUI>(map);
    marker->heading = Ref<Transform>(&bus->transform());
    marker->targetTag = "star";
    for (Vector3 at : {Vector3(5, 0, 0), Vector3(0, 0, -40)}) {
        SceneObject* coin = app.engine().createObject("Coin");
        coin->tag = "star";
        coin->transform().setPosition(at);
    }
    map->zoomLevel = 2;
    bus->transform().setEulerAngles({0, 90, 0});  // facing east: east is up on the map
    app.step();
    expectNear(rect->anchoredPosition, {0, 10});
    bus->transform().setEulerAngles({0, 0, 0});  // facing north: east is to the right
    app.step();
    expectNear(rect->anchoredPosition, {10, 0});
    // The nearest coin goes; the far one is marked, clamped to the bottom edge.
    app.engine().destroy(app.engine().find("Coin"));
    app.step(2);
    expectNear(rect->anchoredPosition, {0, -80});
}

TEST_F(MiniMapFixture, TheMapCameraFillsTheMapRectangleAtTheMapsScale) {
    SceneObject* camObj = app.engine().createObject("MapCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographic = true;
    auto* viewport = app.engine().findPath("HUD/Map")->addComponent<MiniMapViewport>();
    viewport->cam = Ref<Camera>(cam);
    viewport->map = Ref<MiniMapUI>(map);
    map->zoomLevel = 2;
    app.step();
    // At 1280x720 the canvas is the window: x 1030..1230, y 70..230 from the top.
    EXPECT_NEAR(cam->rect.x, 1030.0f / 1280, 1e-4f);
    EXPECT_NEAR(cam->rect.w, 200.0f / 1280, 1e-4f);
    EXPECT_NEAR(cam->rect.y, 1 - 230.0f / 720, 1e-4f);
    EXPECT_NEAR(cam->rect.h, 160.0f / 720, 1e-4f);
    EXPECT_NEAR(cam->orthographicSize, 40, 1e-3f) << "80 map units above the centre at 2 per metre";
}

TEST(MiniMapCamera, StandsOverTheBusAtItsOwnHeightTurnedWithIt) {
    HeadlessApp app;
    Transform* bus = nullptr;
    Transform* cam = nullptr;
    app.loadBuilt("Map", [&](Scene& s) {
        bus = &s.createObject("Bus")->transform();
        SceneObject* c = s.createObject("MapCamera");
        c->transform().setPosition({0, 80, 0});
        c->addComponent<MiniMap>()->player = Ref<Transform>(bus);
        cam = &c->transform();
    });
    // Driving up a slope: the camera keeps its height.
    bus->setPositionAndRotation({12, 9, -30}, Quaternion::euler(-8, 35, 0));
    app.step();
    EXPECT_NEAR(Vector3::distance(cam->position(), {12, 80, -30}), 0, 1e-3f);
    EXPECT_NEAR(Quaternion::angle(cam->rotation(), Quaternion::euler(90, 35, 0)), 0, 0.05f);
    EXPECT_NEAR(Vector3::angle(cam->forward(), Vector3::down()), 0, 0.05f) << "looking straight down";
}

TEST(StartPOsition, PutsAllThreeBusesOnTheStartPoint) {
    HeadlessApp app;
    Transform* buses[3] = {};
    app.loadBuilt("Start", [&](Scene& s) {
        for (int i = 0; i < 3; ++i) {
            buses[i] = &s.createObject("Bus" + std::to_string(i))->transform();
            buses[i]->setPosition({float(i) * 50, 0, 0});
        }
        SceneObject* start = s.createObject("Start");
        start->transform().setPositionAndRotation({4, 0.5f, -9}, Quaternion::euler(0, 200, 0));
        auto* sp = start->addComponent<StartPOsition>();
        for (Transform* b : buses) sp->player.push_back(Ref<Transform>(b));
    });
    for (Transform* b : buses) {
        EXPECT_NEAR(Vector3::distance(b->position(), {4, 0.5f, -9}), 0, 1e-4f);
        EXPECT_NEAR(Quaternion::angle(b->rotation(), Quaternion::euler(0, 200, 0)), 0, 0.05f);
    }
}

}  // namespace
}  // namespace pv
