// Canvases scale the 1280x720 layout to the window; rects, rotation and scale land where drawn.
#include <cmath>

#include "engine/scene/Scene.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

// The scale comes from the two ratios window/reference, width over 1280 and height over 720. At
// 800x600 they are 0.625 and 0.8333: match 0 takes the first, match 1 the second, and 0.5 their
// geometric mean, about 0.7217. A plain average would give 0.729, which the 1e-5 tolerance
// rejects. Expand takes the smaller ratio, so 1560x720 gives min(1.219, 1) = 1.
TEST(UiCanvasScale, MatchesWidthOrHeightOnALogScaleOrExpandsToFitBoth) {
    const ScreenMatchMode match = ScreenMatchMode::MatchWidthOrHeight, expand = ScreenMatchMode::Expand;
    struct Case {
        int w, h;
        float match;
        ScreenMatchMode mode;
        float want;
    };
    for (const Case& c : std::vector<Case>{{1280, 720, 0.5f, match, 1.0f},
                                           {1920, 1080, 0.5f, match, 1.5f},
                                           {800, 600, 0.5f, match, std::sqrt(0.625f * (600.0f / 720.0f))},
                                           {800, 600, 0.0f, match, 0.625f},
                                           {800, 600, 1.0f, match, 600.0f / 720.0f},
                                           {2560, 720, 0.5f, match, std::sqrt(2.0f)},
                                           // Expand: the reference fits whole, whatever the match.
                                           {1920, 1080, 0.5f, expand, 1.5f},
                                           {1560, 720, 0.5f, expand, 1.0f},   // 19.5:9: wider, not taller
                                           {2340, 1080, 1.0f, expand, 1.5f},
                                           {1024, 768, 0.5f, expand, 0.8f},   // 4:3: by the width
                                           {800, 600, 0.0f, expand, 0.625f}}) {
        EXPECT_NEAR(Canvas::scaleFor(c.w, c.h, {1280, 720}, c.match, c.mode), c.want, 1e-5)
            << c.w << "x" << c.h << " " << c.match << " " << int(c.mode);
    }
}

class UiLayout : public UiTest {
  protected:
    // Sets the window size before loading the scene, then points the fixture's members at the new
    // widgets. Points and pointers taken before a second build belong to the earlier scene, so
    // fetch them again.
    void build(int w, int h) {
        app.engine().setScreenSize(w, h);
        app.loadBuilt("Layout", [&](Scene& s) {
            probe = s.createObject("Probe");
            probe->addComponent<UiProbe>();
            SceneObject* c = makeCanvas(s, "Canvas");
            panel = s.createObject("Panel", c);
            panel->addComponent<RectTransform>()->stretch();
            panel->addComponent<Image>()->color = Color{0, 0, 0, 0.5f};
            // The panel covers the whole canvas, so it must not catch touches: the tests below
            // expect nullptr from hitTest wherever no button lies.
            panel->getComponent<Image>()->raycastTarget = false;
            // 100x60 button whose centre is 100 left of and 50 below the top-right corner.
            pause = makeImage(s, panel, "Pause", {1, 1}, {-100, -50}, {100, 60});
            pause->addComponent<Button>()->onClick.push_back(probeCall(probe, "Hit"));
            label = s.createObject("Label", panel);
            // Centred 40 units above the bottom edge and 50 tall, so its lower edge sits 40 - 25 =
            // 15 units up, which the size test checks.
            label->addComponent<RectTransform>()->place({0.5f, 0}, {0, 40}, {300, 50});
            Text* t = label->addComponent<Text>();
            t->text = "Cash 200";
            t->fontSize = 30;
            t->alignment = TextAnchor::MiddleCenter;
        });
    }
    // The topmost draw item centred at a window point.
    const DrawUI* drawn(Vector2 centre) {
        const auto& ui = app.engine().renderFrame().ui;
        // Walks backwards because a later item is drawn on top and two can share a centre. At
        // 1280x720 the panel and the needle of the rotation test both centre on (640, 360); a
        // forward walk would return the panel. The result points into the frame's list, not at a
        // copy.
        for (auto d = ui.rbegin(); d != ui.rend(); ++d)
            if (std::fabs(d->x + d->w * 0.5f - centre.x) < 0.01f &&
                std::fabs(d->y + d->h * 0.5f - centre.y) < 0.01f)
                return &*d;
        return nullptr;
    }
    SceneObject *probe = nullptr, *panel = nullptr, *pause = nullptr, *label = nullptr;
};

TEST_F(UiLayout, CornerButtonKeepsItsPlaceAndTapsLandOnItAtEveryWindowSize) {
    struct Size {
        int w, h;
    };
    for (Size sz : std::vector<Size>{{1280, 720}, {1920, 1080}, {800, 600}}) {
        SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
        // The log is a static of UiProbe and not part of the scene, so each size starts it from
        // zero.
        calls().clear();
        build(sz.w, sz.h);
        float s = Canvas::scaleFor(sz.w, sz.h, {1280, 720}, 0.5f);
        Vector2 c = centreOf(pause);
        // Layout units become window pixels through s. At 800x600 s is about 0.7217, which puts
        // the centre at about (727.8, 36.1).
        EXPECT_NEAR(c.x, float(sz.w) - 100 * s, 1e-3);
        EXPECT_NEAR(c.y, 50 * s, 1e-3);
        tap(c);
        EXPECT_EQ(calls().size(), 1u);
        // Half the width is 50 units, so 52 is 2 units outside; multiplying by s keeps the miss
        // just as narrow at each size.
        tap({c.x - 52 * s, c.y});  // just left of its edge
        EXPECT_EQ(calls().size(), 1u);

        // What the player draws: the panel covers the window, the button and label at their rects.
        const auto& ui = app.engine().renderFrame().ui;
        // Panel, button and label come in hierarchy order, and the indices used here rely on that.
        // ASSERT ends the test before a shorter list could be indexed.
        ASSERT_EQ(ui.size(), 3u);
        EXPECT_NEAR(ui[0].x, 0, 1e-3);
        EXPECT_NEAR(ui[0].y, 0, 1e-3);
        EXPECT_NEAR(ui[0].w, float(sz.w), 1e-2);
        EXPECT_NEAR(ui[0].h, float(sz.h), 1e-2);
        const DrawUI* b = drawn(c);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->w, 100 * s, 1e-3);
        EXPECT_NEAR(b->h, 60 * s, 1e-3);
        EXPECT_EQ(b->kind, DrawUI::Kind::Image);
        const DrawUI& text = ui[2];
        EXPECT_EQ(text.kind, DrawUI::Kind::Text);
        EXPECT_EQ(text.text, "Cash 200");
        EXPECT_NEAR(text.fontSize, 30 * s, 1e-3);
        // Anchors count row by row from the upper left, so MiddleCenter is 1 * 3 + 1 = 4.
        EXPECT_EQ(text.align, 4);
        EXPECT_NEAR(text.y + text.h, float(sz.h) - 15 * s, 1e-2);  // bottom edge 15 units above the window's
    }
}

TEST_F(UiLayout, RotationAndScaleOfTheTransformApplyAboutThePivot) {
    build(1280, 720);
    SceneObject* bar = nullptr;
    Scene& s = app.scene();
    bar = makeImage(s, panel, "Needle", {0.5f, 0.5f}, {0, 0}, {200, 40});
    bar->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(1)));
    bar->transform().setLocalEulerAngles({0, 0, 90});  // counter-clockwise on screen: now upright
    app.step();
    // Turned upright, the 200x40 bar reaches 100 px up and down but only 20 px sideways, so 80 px
    // above the centre hits and 80 px to the right misses.
    EXPECT_EQ(ui().hitTest({640, 360 - 80}), bar);
    EXPECT_EQ(ui().hitTest({640 + 80, 360}), nullptr);
    const DrawUI* d = drawn({640, 360});
    ASSERT_NE(d, nullptr);
    // The sign flips: the transform counts counter-clockwise as positive, the draw item clockwise.
    // The width stays 200 because the item carries the unrotated rect and its angle separately.
    EXPECT_NEAR(d->rotationDeg, -90, 1e-3);
    EXPECT_NEAR(d->w, 200, 1e-3);

    bar->transform().setLocalEulerAngles({0, 0, 0});
    bar->transform().setLocalScale({2, 2, 1});
    // Doubled, the bar is 400x80, so it ends 200 px sideways and 40 px vertically from the centre.
    // No step runs after the change, so hitTest has to work from the current transform.
    EXPECT_EQ(ui().hitTest({640 + 190, 360}), bar);
    EXPECT_EQ(ui().hitTest({640, 360 + 39}), bar);
    EXPECT_EQ(ui().hitTest({640, 360 + 41}), nullptr);
    tap({640 + 150, 360});
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(1)"});
}

TEST_F(UiLayout, HiddenOrUncanvassedObjectsHaveNoScreenPoint) {
    build(1280, 720);
    EXPECT_TRUE(ui().screenPointOf(*pause).has_value());
    // Hides the parent and leaves the button's own flag alone: an inactive ancestor is enough to
    // take the screen point away.
    panel->setActive(false);
    EXPECT_FALSE(ui().screenPointOf(*pause).has_value());
    // Created at the scene root, so no canvas stands above it to place its rect in the window.
    SceneObject* loose = app.scene().createObject("Loose");
    loose->addComponent<RectTransform>();
    EXPECT_FALSE(ui().screenPointOf(*loose).has_value());
    app.step();
    // Everything build draws is the panel or one of its children, so hiding the panel empties the
    // list.
    EXPECT_TRUE(app.engine().renderFrame().ui.empty());
}

}  // namespace
