// A scene built in code with the engine's own components, stepped by the engine and drawn by the
// player's renderer: what the game shows is what the renderer gets.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/player/PlayerTestScene.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {
namespace {

// Builds a small scene from engine components, lets the engine step it into a RenderFrame and
// checks the drawn picture at chosen pixels. build() fills the scene once, when the app loads it;
// frame() then sets a screen size, steps and draws, so the same canvas has to be laid out again
// for each size. The probes are worked out from the positions, sizes and colours given in build(),
// so a change there means changing the pixels the test reads.
class EngineFrameTest : public GlFixture {
protected:
    void build(Scene& scene) {
        SceneObject* cam = scene.createObject("Main Camera");
        auto* c = cam->addComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
        SceneObject* sun = scene.createObject("Sun");
        sun->transform().setRotation(Quaternion::euler(50, 30, 0));
        sun->addComponent<Light>();

        SceneObject* box = scene.createObject("Box");
        box->transform().setPosition({0, 0, 5});
        auto* r = box->addComponent<MeshRenderer>();
        r->mesh = boxMesh(1);
        auto red = std::make_shared<Material>();
        red->color = Color::red();
        // Unlit keeps the box plain red whatever the sun's angle, so its centre pixel can be
        // compared with {1, 0, 0}.
        red->unlit = true;
        r->sharedMaterial = red;

        SceneObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<RectTransform>();
        SceneObject* corner = scene.createObject("Corner", canvas);
        // Pinned to the upper-left corner: 64x64 canvas units at the 1280x720 reference.
        corner->addComponent<RectTransform>()->place({0, 1}, {0, 0}, {64, 64}, {0, 1});
        corner->addComponent<Image>()->color = Color::green();
        SceneObject* dial = scene.createObject("Dial", canvas);
        // Anchor and pivot are both the lower-right corner, so the dial reaches up and left from
        // it: at 320x180 its 128 units are 32 pixels, x 288 to 320 and y 148 to 180.
        dial->addComponent<RectTransform>()->place({1, 0}, {0, 0}, {128, 128}, {1, 0});
        auto* fill = dial->addComponent<Image>();
        fill->type = ImageType::Filled;
        fill->fillMethod = FillMethod::Radial360;
        fill->setFillAmount(0.5f);
        fill->color = Color::white();
        SceneObject* label = scene.createObject("Label", canvas);
        label->addComponent<RectTransform>()->place({0.5f, 1}, {0, 0}, {600, 80}, {0.5f, 1});
        auto* t = label->addComponent<Text>();
        t->text = "Parvolo";
        t->fontSize = 60;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = Color::white();
    }
    Pixels frame(HeadlessApp& app, int w, int h) {
        // The size goes in before the step, so that the frame the step produces is laid out for it
        // and not for the size of the pass before.
        app.engine().setScreenSize(w, h);
        app.step();
        RenderFrame& f = app.engine().renderFrame();
        f.windowWidth = w, f.windowHeight = h;
        return draw(f, 2, w, h);
    }
};

TEST_F(EngineFrameTest, DrawsTheSceneCamerasMeshesAndCanvasAndKeepsUiAnchoredOnResize) {
    HeadlessApp app;
    app.loadBuilt("PlayerScene", [this](Scene& s) { build(s); });
    // The first two sizes have the 16:9 shape of the reference and differ only in scale (0.25 and
    // 0.5); 400x300 is 4:3, where width and height ask for different scales.
    for (auto [w, h] : {std::pair{320, 180}, std::pair{640, 360}, std::pair{400, 300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Pixels p = frame(app, w, h);
        saveIfAsked(p, "engine_frame_" + std::to_string(w) + "x" + std::to_string(h));
        EXPECT_TRUE(near(p.at(w / 2, h / 2), {1, 0, 0}));                    // the box ahead
        EXPECT_TRUE(near(p.at(2, 2), {0, 1, 0}));                            // upper-left corner image
        EXPECT_TRUE(near(p.at(w - 3, h / 2), {0.2f, 0.4f, 0.8f}));           // background
        // Lower-right dial, half filled from the bottom clockwise: its left half is lit.
        float s = std::min(w / 1280.0f, h / 720.0f);  // roughly the canvas scale
        // The probes sit in the middle of the dial's left and right halves, which leaves room for
        // a canvas scale a little off s. At 320x180 they are x 296 and 312 on row 164.
        int dialLeft = w - int(128 * s * 0.75f), dialRight = w - int(128 * s * 0.25f), y = h - int(128 * s * 0.5f);
        EXPECT_TRUE(near(p.at(dialLeft, y), {1, 1, 1}));
        EXPECT_FALSE(near(p.at(dialRight, y), {1, 1, 1}));
        int lit = 0;
        // Only white is counted: the box has no blue, the corner image no red, and the
        // background's red is 0.2. The columns are the middle half of the picture, around the
        // label, and the rows its 80 units of height, 20 pixels at 320x180.
        for (int x = w / 4; x < 3 * w / 4; ++x)
            for (int yy = 0; yy < int(80 * s); ++yy)
                if (p.at(x, yy).r > 0.9f && p.at(x, yy).b > 0.9f) ++lit;
        if (fontWarning_.empty()) {
            EXPECT_GT(lit, 20) << "the label's text at the top";
        }
    }
}

}  // namespace
}  // namespace pv::test
