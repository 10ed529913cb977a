#pragma once
// Code-built UI for the widget tests: a probe whose operations record their calls, helpers that
// make canvases and elements, and pointer input by window pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Binding.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {

// Registered as "UiProbe": every operation appends "Op" or "Op(arg)" to calls.
class UiProbe : public Component {
  public:
    static std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Level(int n) { calls.push_back("Level(" + std::to_string(n) + ")"); }
    void Flag(bool b) { calls.push_back(std::string("Flag(") + (b ? "true" : "false") + ")"); }
    void Volume(float v) { calls.push_back("Volume(" + std::to_string(v) + ")"); }
    void Press() { calls.push_back("Press"); }
    void Release() { calls.push_back("Release"); }
};

// A binding to the probe; without an argument the widget's own value is passed on.
Binding probeCall(SceneObject* probe, const std::string& op);
Binding probeCall(SceneObject* probe, const std::string& op, OpArg arg);

// A root canvas (full window) with a RectTransform.
SceneObject* makeCanvas(Scene& s, const std::string& name, int sortingOrder = 0);
// An element pinned at `anchor` of its parent, pivot at its centre, with an Image.
SceneObject* makeImage(Scene& s, SceneObject* parent, const std::string& name, Vector2 anchor,
                       Vector2 position, Vector2 size, Color color = Color::white());

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override { UiProbe::calls.clear(); }
    UiSystem& ui() { return *UiSystem::of(app.engine()); }
    void down(Vector2 p, int id = 1) { app.engine().input().pointer({PointerEvent::Type::Down, id, p}); }
    void move(Vector2 p, int id = 1) { app.engine().input().pointer({PointerEvent::Type::Move, id, p}); }
    void up(Vector2 p, int id = 1) { app.engine().input().pointer({PointerEvent::Type::Up, id, p}); }
    // Press and release at one point within one frame.
    void tap(Vector2 p, int id = 1) {
        down(p, id);
        up(p, id);
        app.step();
    }
    Vector2 centreOf(SceneObject* o) {
        auto p = ui().screenPointOf(*o);
        EXPECT_TRUE(p.has_value()) << o->path();
        return p.value_or(Vector2{-1, -1});
    }
    std::vector<std::string>& calls() { return UiProbe::calls; }

    HeadlessApp app;
};

}  // namespace pv::test
