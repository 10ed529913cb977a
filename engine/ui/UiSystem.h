#pragma once
// Routes pointers to the UI and collects what the canvases draw.
//
// preUpdate: each pointer event of the frame is routed on its own pointer id. A press goes to the
// topmost graphic under the pointer that catches touches (raycastTarget, active, enabled, on an
// enabled canvas, and passing its image's alpha test); canvases stack by sortingOrder, then by
// hierarchy order, and within a canvas later objects are over earlier ones. From that graphic the
// press goes up to the nearest object with an active PointerHandler (a button, a slider, the
// steering wheel), which then gets the pointer's drags, its release and, when released over it
// again, its click.
// postLateUpdate: every enabled canvas appends its draw items to the frame, back to front.
#include <map>
#include <optional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiTypes.h"

namespace pv {

class Canvas;
class Graphic;
class Engine;

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    static UiSystem* of(Engine& engine);

    int order() const override { return -100; }  // pointers are routed before other systems look
    void preUpdate() override;
    void postLateUpdate() override;

    // One drawn graphic with its frame, in drawing order (back to front).
    struct Element {
        Graphic* graphic = nullptr;
        UiFrame frame;
        int group = 0;  // index of its canvas layer in drawing order
    };
    std::vector<Element> elements();

    // The topmost graphic that catches a touch at the window pixel; nullptr when none does.
    SceneObject* hitTest(Vector2 windowPixel);
    // The object whose pointer handlers a press at the pixel reaches; nullptr when none.
    SceneObject* receiverAt(Vector2 windowPixel);
    // Centre of the object's rect in window pixels; nothing when it is hidden or not under an
    // enabled canvas.
    std::optional<Vector2> screenPointOf(SceneObject& obj);
    // True when a press at the object's screen point would reach it: the graphic hit is the
    // object or inside it, or the press goes to the object's handlers.
    bool pressReaches(SceneObject& obj);
    // True while pointer `id` is held down after a press that hit the UI (cameras and steering
    // that read raw pointers leave such a pointer alone).
    bool pointerOnUi(int id) const;

    // Canvases register themselves while enabled.
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

  private:
    struct PointerState {
        Ref<SceneObject> press;  // receiver of the press
        Ref<SceneObject> hover;  // receiver under the pointer
        Vector2 position, pressPosition;
        bool down = false;
        bool onUi = false;
    };
    void route(const PointerEvent& e);
    SceneObject* receiverFor(SceneObject* hit) const;
    const std::vector<Element>& current();
    void setHover(PointerState& st, SceneObject* now, const PointerData& p);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, PointerState> pointers_;
    std::vector<Element> cache_;
    std::vector<class Selectable*> selectables_;  // active ones, from the last collection
    bool cacheValid_ = false;                     // within one frame's routing, until a handler runs
    bool routing_ = false;
};

}  // namespace pv
