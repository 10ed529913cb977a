/*
 * Turns the window size into a canvas scale and size, and settles which canvas in a nested chain
 * supplies the scale settings and the drawing order. Settings and window size are read again on
 * each call, so a resize needs no notification. Enabling and disabling the canvas adds it to and
 * removes it from the UiSystem, if the engine has one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiSystem.h"

namespace pv {

PV_COMPONENT(Canvas) {
    t.field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

float Canvas::scaleFor(int w, int h, Vector2 reference, float match, ScreenMatchMode mode) {
    // A zero or negative size gives 1, which keeps the logarithms, and the divisions by this scale
    // in canvasSize(), finite.
    if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    if (mode == ScreenMatchMode::Expand) return std::min(float(w) / reference.x, float(h) / reference.y);
    // Blending logarithms lets opposite ratios cancel: twice the reference width and half its
    // height at match 0.5 give lerp(1, -1) = 0, so scale 1, where a plain average would give 1.25.
    float lw = std::log2(float(w) / reference.x);
    float lh = std::log2(float(h) / reference.y);
    return std::exp2(Mathf::lerp(lw, lh, match));
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    Engine& e = engine();
    return scaleFor(e.screenWidth(), e.screenHeight(), root->referenceResolution, root->matchWidthOrHeight,
                    root->screenMatchMode);
}

Vector2 Canvas::canvasSize() const {
    float s = scaleFactor();
    return {float(engine().screenWidth()) / s, float(engine().screenHeight()) / s};
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // There is no early exit: a canvas found higher up replaces the last one, so the outermost
    // wins.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = t->owner()->getComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->owner()->getComponent<Canvas>()) return false;
    return true;
}

int Canvas::effectiveSortingOrder() const {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    Transform* t = transform().parent();
    for (; t; t = t->parent())
        if (Canvas* c = t->owner()->getComponent<Canvas>()) return c->effectiveSortingOrder();
    return sortingOrder;
}

void Canvas::onEnable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeCanvas(*this);
}

}  // namespace pv
