// Toggles and sliders fire on real changes only; values and fill amounts stay in their range.
#include <cmath>
#include <limits>

#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

// The scene pointers stay null until build() has run. makeToggle() parents to canvas, so call it
// only from inside the function given to build().
class UiWidgets : public UiTest {
  protected:
    // The probe and canvas exist before `more` runs, so a test's builder can bind to the one and
    // parent to the other.
    void build(std::function<void(Scene&)> more) {
        app.loadBuilt("Widgets", [&, more](Scene& s) {
            probe = s.createObject("Probe");
            probe->addComponent<UiProbe>();
            canvas = makeCanvas(s, "Canvas");
            more(s);
        });
    }
    // A 60x60 tick box at x with a checkmark child.
    Toggle* makeToggle(Scene& s, const std::string& name, float x, bool on) {
        // x counts from the canvas centre. Toggles at -100, 0 and 100 are 60 wide, which leaves
        // gaps of 40, so a tap on one centre cannot land on a neighbour.
        SceneObject* o = makeImage(s, canvas, name, {0.5f, 0.5f}, {x, 0}, {60, 60});
        SceneObject* mark = makeImage(s, o, name + "Mark", {0.5f, 0.5f}, {0, 0}, {40, 40});
        Toggle* t = o->addComponent<Toggle>();
        t->graphic = Ref<Graphic>(mark->getComponent<Image>());
        // The starting state is set quietly, so building a toggle adds nothing to the recorded
        // calls.
        t->setIsOnWithoutNotify(on);
        return t;
    }
    SceneObject* probe = nullptr;
    SceneObject* canvas = nullptr;
};

TEST_F(UiWidgets, ToggleSetInCodeFiresOncePerChangeWithTheNewValue) {
    Toggle* t = nullptr;
    build([&](Scene& s) {
        t = makeToggle(s, "Privacy", 0, false);
        t->onValueChanged.push_back(probeCall(probe, "Flag"));  // gets the toggle's value
        t->onValueChanged.push_back(probeCall(probe, "Hit"));   // no argument: called both ways
    });
    Graphic* mark = t->graphic.get();
    EXPECT_EQ(mark->alphaFactor(), 0.0f);
    // The toggle is already off, so this is no change and neither binding runs.
    t->setIsOn(false);
    EXPECT_TRUE(calls().empty());
    t->setIsOn(true);
    t->setIsOn(true);
    // The repeated set to true adds nothing. Within one change the bindings run in the order they
    // were added.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Flag(true)", "Hit"}));
    EXPECT_EQ(mark->alphaFactor(), 1.0f);
    t->setIsOn(false);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Flag(true)", "Hit", "Flag(false)", "Hit"}));
    t->setIsOnWithoutNotify(true);
    // Still the four calls from two changes with two bindings each; the quiet setter changes the
    // state alone.
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_TRUE(t->isOn());
    // A tap flips it; a locked one ignores the tap.
    calls().clear();
    tap(centreOf(&t->gameObject()));
    // The quiet set had left it on, so the tap turns it off.
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Flag(false)", "Hit"}));
    t->interactable = false;
    tap(centreOf(&t->gameObject()));
    EXPECT_FALSE(t->isOn());
    // The two calls come from the earlier tap; the locked toggle added none.
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(UiWidgets, ToggleGroupKeepsOneOnAndReportsEachChange) {
    Toggle *low = nullptr, *medium = nullptr, *high = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<std::string> seen;
    build([&](Scene& s) {
        group = canvas->addComponent<ToggleGroup>();
        // Low starts on before any toggle joins the group, so the group begins with exactly one
        // on.
        low = makeToggle(s, "Low", -100, true);
        medium = makeToggle(s, "Medium", 0, false);
        high = makeToggle(s, "High", 100, false);
        for (Toggle* t : {low, medium, high}) {
            t->group = Ref<ToggleGroup>(group);
            std::string name = t->gameObject().name;
            // The name is captured by value because the loop variable is gone when the listener
            // runs; `seen` lives as long as the test body.
            t->addListener([&seen, name](bool on) { seen.push_back(name + (on ? ":on" : ":off")); });
        }
    });
    medium->setIsOn(true);
    // The toggle that gives way reports before the one that takes over, and both report although
    // only medium was set.
    EXPECT_EQ(seen, (std::vector<std::string>{"Low:off", "Medium:on"}));
    EXPECT_FALSE(low->isOn());
    // The only one on cannot be switched off, by code or by a tap.
    medium->setIsOn(false);
    tap(centreOf(&medium->gameObject()));
    EXPECT_TRUE(medium->isOn());
    EXPECT_EQ(seen.size(), 2u);
    tap(centreOf(&high->gameObject()));
    EXPECT_EQ(seen, (std::vector<std::string>{"Low:off", "Medium:on", "Medium:off", "High:on"}));
    EXPECT_EQ(group->activeToggles(), std::vector<Toggle*>{high});
    // With this allowed, the last active toggle can go off and leave the group with none.
    group->allowSwitchOff = true;
    high->setIsOn(false);
    EXPECT_FALSE(group->anyTogglesOn());
}

TEST_F(UiWidgets, ListenerOfADestroyedComponentIsNotCalled) {
    Toggle* t = nullptr;
    int called = 0;
    build([&](Scene& s) { t = makeToggle(s, "T", 0, false); });
    // This overload ties the listener to a component, here the probe, whose destruction ends it.
    t->addListener(*probe->getComponent<UiProbe>(), [&](bool) { ++called; });
    t->setIsOn(true);
    app.engine().destroy(probe);
    app.step();
    // This is a real change from on to off, so a listener that had survived would raise the count
    // to 2.
    t->setIsOn(false);
    EXPECT_EQ(called, 1);
}

TEST_F(UiWidgets, SliderClampsRoundsAndFiresOnlyOnChange) {
    Slider* sl = nullptr;
    build([&](Scene& s) {
        SceneObject* o = makeImage(s, canvas, "Music", {0.5f, 0.5f}, {0, 0}, {400, 40});
        sl = o->addComponent<Slider>();
        sl->onValueChanged.push_back(probeCall(probe, "Volume"));
    });
    struct Step {
        float set;
        float want;
        bool fires;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one slider, so each starts from the value the last one left. 1.5 is
    // clamped to 1 and fires; 2 is clamped to the same 1 and does not. NaN ends as 0, which the
    // slider already holds.
    for (const Step& st : std::vector<Step>{{0.5f, 0.5f, true},
                                            {0.5f, 0.5f, false},
                                            {1.5f, 1, true},
                                            {2, 1, false},
                                            {-1, 0, true},
                                            {nan, 0, false}}) {
        SCOPED_TRACE(st.set);
        size_t before = calls().size();
        sl->setValue(st.set);
        EXPECT_FLOAT_EQ(sl->value(), st.want);
        // This is an ASSERT so that back() below is not read from an empty list when an expected
        // call is missing.
        ASSERT_EQ(calls().size(), before + (st.fires ? 1 : 0));
        if (st.fires) {
            EXPECT_EQ(calls().back(), "Volume(" + std::to_string(st.want) + ")");
        }
    }
    sl->minValue = 2;
    sl->maxValue = 10;
    sl->wholeNumbers = true;
    // The held 0 lies below the new minimum, and reading it gives 2 without any setter call.
    EXPECT_FLOAT_EQ(sl->value(), 2);  // the range moved under it
    sl->setValue(3.4f);
    // 3.4 and 3.2 both round to 3, so the value stays where the first set put it.
    sl->setValue(3.2f);
    EXPECT_FLOAT_EQ(sl->value(), 3);
    EXPECT_EQ(calls().back(), "Volume(3.000000)");
    // (3 - 2) / (10 - 2) = 1/8.
    EXPECT_FLOAT_EQ(sl->normalizedValue(), 1.0f / 8.0f);
}

TEST_F(UiWidgets, DraggingTheSliderFollowsThePointerAlongItsFillArea) {
    Slider* sl = nullptr;
    RectTransform *fill = nullptr, *handle = nullptr;
    build([&](Scene& s) {
        // The width of 440 less 20 at each side leaves the 400 units along which the value runs.
        SceneObject* o = makeImage(s, canvas, "Sound", {0.5f, 0.5f}, {0, 0}, {440, 40});
        sl = o->addComponent<Slider>();
        sl->onValueChanged.push_back(probeCall(probe, "Volume"));
        // Fill area inset 20 units each side: values map onto the middle 400 units.
        SceneObject* area = s.createObject("Fill Area", o);
        area->addComponent<RectTransform>()->stretch(20, 0, 20, 0);
        SceneObject* f = makeImage(s, area, "Fill", {0, 0}, {0, 0}, {0, 0});
        fill = f->getComponent<RectTransform>();
        fill->stretch();
        SceneObject* handleArea = s.createObject("Handle Area", o);
        handleArea->addComponent<RectTransform>()->stretch(20, 0, 20, 0);
        handle =
            makeImage(s, handleArea, "Handle", {0, 0.5f}, {0, 0}, {30, 50})->getComponent<RectTransform>();
        sl->fillRect = Ref<RectTransform>(fill);
        sl->handleRect = Ref<RectTransform>(handle);
        // Set after both rects are assigned, so the fill already reflects 0.5 before any input.
        sl->setValueWithoutNotify(0.5f);
    });
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
    Vector2 c = centreOf(&sl->gameObject());
    // The fill area starts 200 left of the centre, so this point is 100 along its 400, giving
    // 0.25.
    down({c.x - 100, c.y});  // a quarter of the way along
    app.step();
    EXPECT_NEAR(sl->value(), 0.25f, 1e-4);
    EXPECT_NEAR(fill->anchorMax.x, 0.25f, 1e-4);
    EXPECT_NEAR(handle->anchorMin.x, 0.25f, 1e-4);
    // The slider reaches only 20 from its centre line, so 80 is well outside. The drag belongs to
    // the pressed pointer, and just x counts: 300 of 400 is 0.75.
    move({c.x + 100, c.y + 80});  // off the slider vertically still drags
    app.step();
    EXPECT_NEAR(sl->value(), 0.75f, 1e-4);
    // Far past the right end, the value is clamped to 1. The move and the release arrive in the
    // same frame, and the last position still counts.
    move({c.x + 600, c.y});
    up({c.x + 600, c.y});
    app.step();
    EXPECT_FLOAT_EQ(sl->value(), 1);
    // One call each for 0.25, 0.75 and 1.
    EXPECT_EQ(calls().size(), 3u);
    // This is the left end of the fill area, so a drag still going on would bring the value to 0.
    move({c.x - 200, c.y});  // no longer pressed: nothing moves
    app.step();
    EXPECT_FLOAT_EQ(sl->value(), 1);
    // Where the handle is drawn follows the value.
    auto hc = handle->windowCenter();
    ASSERT_TRUE(hc.has_value());
    // At value 1 the handle's centre sits on the right end of its area, 200 from the slider's
    // centre.
    EXPECT_NEAR(hc->x, c.x + 200, 1e-3);
}

TEST_F(UiWidgets, FillAmountStaysWithinZeroAndOneInCodeAndFromSceneData) {
    Image img;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [in, want] :
         std::vector<std::pair<float, float>>{{0.3f, 0.3f}, {1.5f, 1}, {-0.2f, 0}, {nan, 0}}) {
        img.setFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), want) << in;
    }
    // Setting a field needs a context that can resolve object paths. A number has none to resolve,
    // so a lookup here is an error.
    struct NoPaths : FieldContext {
        SceneObject* resolveObject(const std::string& p) override { throw EngineError("no object " + p); }
    } ctx;
    // The registered field is the way scene data sets the amount, and it has to clamp just as the
    // setter does.
    const FieldInfo* f = TypeRegistry::instance().field(TypeRegistry::instance().find("Image"), "fillAmount");
    ASSERT_NE(f, nullptr);
    for (auto [in, want] : std::vector<std::pair<float, float>>{{3, 1}, {-2, 0}, {0.25f, 0.25f}}) {
        f->set(&img, in, ctx);
        EXPECT_FLOAT_EQ(img.fillAmount(), want) << in;
    }
    // Text for a numeric field is refused with an error, not read as some number.
    EXPECT_THROW(f->set(&img, "full", ctx), EngineError);
}

}  // namespace
