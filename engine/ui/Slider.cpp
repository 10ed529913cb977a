/*
 * Keeps a number inside a range and ties it to a fill and a handle. Changes by code or pointer end
 * in set(), which clamps, stores, moves the visuals and then notifies. Pointer input arrives there
 * as a 0..1 fraction through setNormalizedValue(). The registered value field points straight at
 * value_, so onLoad() clamps what was loaded, without an event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace pv {

PV_COMPONENT(Slider) {
    t.base("Selectable")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", Slider::valueField())
        .field("direction", &Slider::direction)
        .optionalField("fillRect", &Slider::fillRect)
        .optionalField("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged);
}

namespace {
bool horizontal(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
float& axisOf(Vector2& v, bool h) {
    return h ? v.x : v.y;
}
}  // namespace

float Slider::clampValue(float v) const {
    // The bounds may come in either order: 10 and 0 give the same range as 0 and 10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!(v >= lo)) v = lo;  // NaN too
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const {
    // Clamped on each read, because minValue and maxValue are public and can change after value_
    // was stored.
    return clampValue(value_);
}
void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed ones work, as both differences change sign: from
    // 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    if (Mathf::approximately(minValue, maxValue)) return 0;
    return Mathf::clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    setValue(Mathf::lerpUnclamped(minValue, maxValue, Mathf::clamp01(t)));
}

void Slider::set(float v, bool notify) {
    float old = value();
    float now = clampValue(v);
    value_ = now;
    // Runs even when the value is unchanged, since the bounds may have moved. Callbacks come last
    // so that they see the new value and visuals.
    updateVisuals();
    if (!notify || now == old) return;
    OpArg arg = OpArg::ofFloat(now);
    invokeAll(onValueChanged, log(), &arg);
    listeners.invoke(log(), "Slider", now);
}

void Slider::updateVisuals() {
    bool h = horizontal(direction), rev = reversed(direction);
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo = fill->anchorMin, hi = fill->anchorMax;
        axisOf(lo, h) = 0;
        axisOf(hi, h) = 1;
        // A Filled image spans the whole track and shows t by its fill amount; other fills are
        // resized. At t = 0.25 the anchors run 0..0.25, or 0.75..1 when reversed.
        Image* img = fill->gameObject().getComponent<Image>();
        if (img && img->type == ImageType::Filled) {
            img->setFillAmount(t);
        } else if (rev) {
            axisOf(lo, h) = 1 - t;
        } else {
            axisOf(hi, h) = t;
        }
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = handle->anchorMin, hi = handle->anchorMax;
        axisOf(lo, h) = axisOf(hi, h) = rev ? 1 - t : t;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::setFromPointer(Vector2 window) {
    // The rect the handle or the fill moves in; the slider's own rect when it has neither.
    const SceneObject* area = &gameObject();
    if (RectTransform* r = handleRect.get(); r && r->transform().parent())
        area = r->transform().parent()->owner();
    else if (RectTransform* f = fillRect.get(); f && f->transform().parent())
        area = f->transform().parent()->owner();
    auto frame = RectTransform::frameOf(*area);
    Vector2 local;
    if (!frame || !frame->toLocal(window, local)) return;
    bool h = horizontal(direction);
    float size = h ? frame->rect.width : frame->rect.height;
    if (size <= 0) return;
    // rect.x is measured from the pivot: with x = -100 and width 200, local.x = 50 gives 150 / 200
    // = 0.75, or 0.25 when reversed. Drags past the ends are clamped by setNormalizedValue().
    float t = h ? (local.x - frame->rect.x) / size : (local.y - frame->rect.y) / size;
    if (reversed(direction)) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onLoad() {
    value_ = clampValue(value_);
    updateVisuals();
}

void Slider::onPointerDown(const PointerData& p) {
    Selectable::onPointerDown(p);
    if (canAct()) setFromPointer(p.position);
}

void Slider::onPointerDrag(const PointerData& p) {
    if (canAct() && isPointerDown()) setFromPointer(p.position);
}

}  // namespace pv
