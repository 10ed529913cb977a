// Taps reach the topmost widget that catches touches, and only when it can act.
#include <functional>

#include "engine/scene/Scene.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

class UiButtons : public UiTest {
  protected:
    // A probe, one canvas and one 200x100 button at the centre calling Level(3).
    void buildOne(std::function<void(Scene&)> extra = {}) {
        app.loadBuilt("Buttons", [&, extra](Scene& s) {
            probe = s.createObject("Probe");
            probe->addComponent<UiProbe>();
            canvas = makeCanvas(s, "Canvas");
            button = makeImage(s, canvas, "Play", {0.5f, 0.5f}, {0, 0}, {200, 100});
            button->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(3)));
            if (extra) extra(s);
        });
    }
    Button* buttonOf(SceneObject* o) { return o->getComponent<Button>(); }
    SceneObject* probe = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(UiButtons, TapAtTheButtonsScreenPointCallsItsOperationWithItsArgument) {
    buildOne();
    Vector2 c = centreOf(button);
    EXPECT_NEAR(c.x, 640, 1e-3);
    EXPECT_NEAR(c.y, 360, 1e-3);
    EXPECT_EQ(ui().hitTest(c), button);
    EXPECT_TRUE(ui().pressReaches(*button));
    tap(c);
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(3)"});
    tap({c.x + 99, c.y + 49});  // still inside the 200x100 rect
    tap({c.x + 102, c.y});      // just outside
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(UiButtons, ClickNeedsReleaseOverTheButtonItWasPressedOn) {
    buildOne();
    Vector2 c = centreOf(button);
    down(c);
    app.step();
    move({c.x + 300, c.y});
    up({c.x + 300, c.y});  // slid off before letting go
    app.step();
    down({c.x + 300, c.y});
    app.step();
    up(c);  // pressed elsewhere, released over it
    app.step();
    EXPECT_TRUE(calls().empty());
    // Sliding off and back on before letting go still clicks.
    down(c);
    move({c.x + 300, c.y});
    move(c);
    up(c);
    app.step();
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(UiButtons, PressOnTheTransparentCornerOfARoundButtonMisses) {
    buildOne([&](Scene&) {
        Image* img = button->getComponent<Image>();
        img->sprite = Assets::texture({{"type", "circle"}, {"size", 128}});
        button->getComponent<RectTransform>()->sizeDelta = {200, 200};
        img->alphaHitTestMinimumThreshold = 0.1f;
    });
    Vector2 c = centreOf(button);
    tap({c.x + 95, c.y - 95});  // top-right corner of the rect, outside the disc
    tap({c.x - 92, c.y + 92});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(ui().hitTest({c.x + 95, c.y - 95}), nullptr);
    tap({c.x + 60, c.y - 60});  // inside the disc, off-centre
    tap(c);
    EXPECT_EQ(calls().size(), 2u);
    // Without a threshold the whole rect catches touches.
    button->getComponent<Image>()->alphaHitTestMinimumThreshold = 0;
    tap({c.x + 95, c.y - 95});
    EXPECT_EQ(calls().size(), 3u);
}

// A rounded 128x128 sprite on a 400x80 button is drawn nine-sliced: its corners keep their 24 px
// radius, so a press follows the corner as drawn, not the sprite stretched over the whole rect.
TEST_F(UiButtons, PressOnAWideRoundedButtonFollowsItsCornersAsDrawn) {
    buildOne([&](Scene&) {
        Image* img = button->getComponent<Image>();
        img->sprite = Assets::texture({{"type", "roundrect"}, {"width", 128}, {"height", 128}, {"radius", 24}});
        button->getComponent<RectTransform>()->sizeDelta = {400, 80};
        img->alphaHitTestMinimumThreshold = 0.1f;
    });
    Vector2 c = centreOf(button);
    struct Case {
        float dx, dy;  // from the centre, window pixels
        bool hits;
    } cases[] = {
        {196, -36, false},  // 4 px in from the corner: outside the rounding
        {-196, 36, false},
        {180, -37, true},  // 20 px in, 3 px down: inside a 24 px rounding (a stretched one misses)
        {-180, 37, true},
        {0, -39, true},  // the flat middle of the top edge
        {199, 0, true},  // the middle of the right edge
    };
    for (const Case& k : cases)
        EXPECT_EQ(ui().hitTest({c.x + k.dx, c.y + k.dy}) == button, k.hits) << k.dx << ", " << k.dy;
}

struct Mute {
    const char* what;
    std::function<void(SceneObject* canvas, SceneObject* button)> apply;
    bool stillHitTestable;  // a tap lands on it (and does nothing)
};

TEST_F(UiButtons, HiddenDisabledOrNonInteractableButtonsDoNotReact) {
    const std::vector<Mute> cases = {
        {"object hidden", [](SceneObject*, SceneObject* b) { b->setActive(false); }, false},
        {"canvas hidden", [](SceneObject* c, SceneObject*) { c->setActive(false); }, false},
        {"canvas disabled",
         [](SceneObject* c, SceneObject*) { c->getComponent<Canvas>()->setEnabled(false); }, false},
        {"not interactable",
         [](SceneObject*, SceneObject* b) { b->getComponent<Button>()->interactable = false; }, true},
        {"button disabled",
         [](SceneObject*, SceneObject* b) { b->getComponent<Button>()->setEnabled(false); }, true},
        {"image catches no touches",
         [](SceneObject*, SceneObject* b) { b->getComponent<Image>()->raycastTarget = false; }, false},
        {"image disabled", [](SceneObject*, SceneObject* b) { b->getComponent<Image>()->setEnabled(false); },
         false},
    };
    for (const Mute& m : cases) {
        SCOPED_TRACE(m.what);
        calls().clear();
        buildOne();
        Vector2 c = centreOf(button);
        m.apply(canvas, button);
        tap(c);
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(ui().pressReaches(*button), m.stillHitTestable);
    }
}

TEST_F(UiButtons, ANonInteractableButtonStillCatchesTheTouchAndTurnsGrey) {
    SceneObject* below = nullptr;
    buildOne([&](Scene& s) {
        below = makeImage(s, canvas, "Below", {0.5f, 0.5f}, {0, 0}, {300, 300});
        below->addComponent<Button>()->onClick.push_back(probeCall(probe, "Hit"));
        below->transform().setSiblingIndex(0);  // drawn first, under the button
    });
    buttonOf(button)->interactable = false;
    tap(centreOf(button));
    EXPECT_TRUE(calls().empty());  // the locked button is over it
    app.step();
    Image* img = button->getComponent<Image>();
    EXPECT_EQ(img->drawColor(), buttonOf(button)->disabledColor);
    buttonOf(button)->interactable = true;
    app.step();
    EXPECT_EQ(img->drawColor(), Color::white());
}

TEST_F(UiButtons, TopmostWidgetWinsByCanvasOrderThenHierarchy) {
    SceneObject *later = nullptr, *front = nullptr, *nested = nullptr, *label = nullptr, *cover = nullptr;
    buildOne([&](Scene& s) {
        // Same canvas: the later sibling is on top.
        later = makeImage(s, canvas, "Later", {0.5f, 0.5f}, {0, 0}, {100, 100});
        later->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(2)));
        // Over the left half: a label inside a button, and a decoration that catches no touches.
        SceneObject* left = makeImage(s, canvas, "Left", {0.5f, 0.5f}, {-400, 0}, {200, 100});
        left->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(4)));
        label = s.createObject("Label", left);
        label->addComponent<RectTransform>()->stretch();
        label->addComponent<Text>()->text = "Go";
        cover = makeImage(s, canvas, "Glow", {0.5f, 0.5f}, {-400, 0}, {300, 300});
        cover->getComponent<Image>()->raycastTarget = false;
        // An earlier canvas with a higher order is over the later one.
        SceneObject* top = makeCanvas(s, "Popup", 5);
        top->transform().setSiblingIndex(0);
        front = makeImage(s, top, "Ok", {0.5f, 0.5f}, {400, 0}, {100, 100});
        front->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(5)));
        SceneObject* under = makeImage(s, canvas, "Under", {0.5f, 0.5f}, {400, 0}, {100, 100});
        under->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(6)));
        // A nested canvas with its own order sits over both.
        SceneObject* sub = s.createObject("Sub", canvas);
        sub->addComponent<RectTransform>()->stretch();
        Canvas* sc = sub->addComponent<Canvas>();
        sc->overrideSorting = true;
        sc->sortingOrder = 10;
        sub->transform().setSiblingIndex(0);
        nested = makeImage(s, sub, "Nested", {0.5f, 0.5f}, {400, 200}, {100, 100});
        nested->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(7)));
        SceneObject* over = makeImage(s, top, "Over", {0.5f, 0.5f}, {400, 200}, {100, 100});
        over->addComponent<Button>()->onClick.push_back(probeCall(probe, "Level", OpArg::ofInt(8)));
    });
    tap(centreOf(later));
    tap(centreOf(label));
    tap(centreOf(front));
    tap(centreOf(nested));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level(2)", "Level(4)", "Level(5)", "Level(7)"}));
    EXPECT_EQ(ui().receiverAt(centreOf(label)), label->transform().parent()->owner());
    EXPECT_TRUE(ui().pressReaches(*label));
    EXPECT_FALSE(ui().pressReaches(*cover));
}

TEST_F(UiButtons, TwoFingersPressAndReleaseTwoButtonsOnTheirOwn) {
    SceneObject* other = nullptr;
    buildOne([&](Scene& s) {
        other = makeImage(s, canvas, "Other", {0.5f, 0.5f}, {300, 0}, {200, 100});
        other->addComponent<Button>()->onClick.push_back(probeCall(probe, "Hit"));
    });
    Vector2 a = centreOf(button), b = centreOf(other);
    down(a, 1);
    down(b, 2);
    app.step();
    EXPECT_TRUE(ui().pointerOnUi(1));
    EXPECT_TRUE(ui().pointerOnUi(2));
    up(b, 1);  // finger 1 pressed the first button: lifting it over the other clicks nothing
    app.step();
    EXPECT_TRUE(calls().empty());
    up(b, 2);
    app.step();
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit"});
    EXPECT_FALSE(ui().pointerOnUi(2));
}

TEST_F(UiButtons, AButtonClickCanHideItsOwnPanelAndOpenAnother) {
    SceneObject *panel = nullptr, *next = nullptr;
    buildOne([&](Scene& s) {
        panel = button;
        next = makeImage(s, canvas, "Next", {0.5f, 0.5f}, {0, 0}, {200, 100});
        next->addComponent<Button>()->onClick.push_back(probeCall(probe, "Hit"));
        next->setActive(false);
        Binding hide = probeCall(probe, "Hit");
        hide.target = Ref<SceneObject>(panel);
        hide.component = "SceneObject";
        hide.op = "SetActive";
        hide.arg = OpArg::ofBool(false);
        hide.hasArg = true;
        Binding show = hide;
        show.target = Ref<SceneObject>(next);
        show.arg = OpArg::ofBool(true);
        buttonOf(panel)->onClick.push_back(hide);
        buttonOf(panel)->onClick.push_back(show);
    });
    Vector2 c = centreOf(panel);
    tap(c);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(3)"});  // the new panel's button did not fire too
    tap(c);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level(3)", "Hit"}));
}

}  // namespace
