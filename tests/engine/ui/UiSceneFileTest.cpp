// The widgets under their class names in a scene file: fields, enums, sprites and bindings.
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace pv;
using namespace pv::test;

namespace {

// The fill amount 2.5 and the slider value 7 are out of range on purpose, to show that loading
// clamps them. The order of the canvas's children matters, since the test reads the draw list by
// index. The slider's binding gives no "arg", so its operation receives the slider's own value.
const char* kMenu = R"({
  "objects": [
    {"name": "Probe", "components": [{"component": "UiProbe"}]},
    {"name": "Canvas", "components": [{"component": "RectTransform"}, {"component": "Canvas", "sortingOrder": 2}],
     "children": [
       {"name": "Level3", "components": [
          {"component": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
           "anchoredPosition": [20, -20], "sizeDelta": [160, 160]},
          {"component": "Image", "sprite": {"type": "circle", "size": 64}, "alphaHitTestMinimumThreshold": 0.5,
           "color": "#ffcc00"},
          {"component": "Button", "onClick": [{"target": "Probe", "component": "UiProbe", "op": "Level", "arg": 3}]}]},
       {"name": "Bar", "components": [
          {"component": "RectTransform", "sizeDelta": [300, 20]},
          {"component": "Image", "type": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 2.5}]},
       {"name": "Sound", "components": [
          {"component": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 30]},
          {"component": "Image"},
          {"component": "Slider", "minValue": 0, "maxValue": 1, "value": 7,
           "onValueChanged": [{"target": "Probe", "component": "UiProbe", "op": "Volume"}]}]},
       {"name": "Title", "components": [
          {"component": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [600, 80]},
          {"component": "Text", "text": "City Bus", "fontSize": 48, "alignment": "UpperRight", "bold": true}]}
     ]}
  ]
})";

class UiSceneFile : public UiTest {};

TEST_F(UiSceneFile, AMenuFromSceneDataLaysOutDrawsAndTaps) {
    SceneLoader loader(PARVOLO_SOURCE_DIR "/tests/data", TagList::builtin(), {});
    app.loadBuilt("Menu", [&](Scene& s) { loader.loadText(kMenu, "menu.json", s); });
    SceneObject* level = app.engine().findPath("Canvas/Level3");
    // Stops here if the path is not found, before level is dereferenced for its centre.
    ASSERT_NE(level, nullptr);
    Image* bar = app.engine().findPath("Canvas/Bar")->getComponent<Image>();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(bar->fillMethod, FillMethod::Radial360);
    Slider* sound = app.engine().findPath("Canvas/Sound")->getComponent<Slider>();
    // The file says 7, which is held to maxValue, 1.
    EXPECT_FLOAT_EQ(sound->value(), 1.0f);

    Vector2 c = centreOf(level);
    EXPECT_NEAR(c.x, 100, 1e-3);  // 20 in from the left plus half of 160
    // Layout y points up and window y down: the top edge at -20 lies 20 px below the window's top,
    // and half of 160 brings the centre to 100.
    EXPECT_NEAR(c.y, 100, 1e-3);
    // The disc's radius is 80, while a point 75 px off on both axes is about 106 px from the
    // centre. Its alpha is below the 0.5 threshold, so only the second tap is logged.
    tap({c.x - 75, c.y - 75});  // transparent corner of the disc
    tap(c);
    EXPECT_EQ(calls(), std::vector<std::string>{"Level(3)"});
    // The callback runs inside setValue, without a step, and passes the new value on.
    sound->setValue(0.5f);
    EXPECT_EQ(calls().back(), "Volume(0.500000)");

    app.step();
    const auto& ui = app.engine().renderFrame().ui;
    // Level3, Bar, Sound and Title each draw one item, in file order; the canvas itself draws
    // none.
    ASSERT_EQ(ui.size(), 4u);
    EXPECT_TRUE(ui[0].sprite != nullptr);
    EXPECT_EQ(ui[1].fill, DrawUI::Fill::Radial360);
    EXPECT_EQ(ui[1].fillOrigin, 2);
    EXPECT_EQ(ui[3].kind, DrawUI::Kind::Text);
    // UpperRight is row 0, column 2, hence 0 * 3 + 2.
    EXPECT_EQ(ui[3].align, 2);
    EXPECT_TRUE(ui[3].bold);
}

TEST_F(UiSceneFile, BadWidgetValuesAreRejectedWithTheirPath) {
    SceneLoader loader(PARVOLO_SOURCE_DIR "/tests/data", TagList::builtin(), {});
    // The loader is given a scene without an engine, so this test does not touch the app.
    Scene scene(nullptr, "Bad", 0);
    const char* bad = R"({"objects": [{"name": "C", "components": [
        {"component": "Canvas"}, {"component": "Image", "fillMethod": "Diagonal"}]}]})";
    try {
        loader.loadText(bad, "bad.json", scene);
        // Reached only if the load did not throw. FAIL returns from the test and does not throw,
        // so the catch below cannot swallow it.
        FAIL() << "loaded a bad fill method";
    } catch (const SceneFileError& e) {
        // Only the field's name is looked for, so the rest of the message can change freely.
        EXPECT_NE(std::string(e.what()).find("fillMethod"), std::string::npos) << e.what();
    }
}

}  // namespace
