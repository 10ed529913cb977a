#pragma once
// A slider from minValue to maxValue. Setting the value (by dragging or from code) clamps it, rounds
// it with wholeNumbers, and fires onValueChanged with the new value when it changed. The fill rect
// stretches to the value and the handle sits at it; a pointer pressed on the slider sets the value
// from its position along the handle's (or else the fill's) container rect.
#include <functional>

#include "engine/core/Binding.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace pv {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
PV_ENUM_NAMES(SliderDirection, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})

class Slider : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Bindings onValueChanged;  // a float argument is passed to operations that take one
    UiListeners<float> listeners;

    float value() const;
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 between minValue and maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    void addListener(std::function<void(float)> fn) { listeners.add(std::move(fn)); }
    void addListener(Component& owner, std::function<void(float)> fn) { listeners.add(owner, std::move(fn)); }

    // Moves the fill and the handle to the value.
    void updateVisuals();

    void onLoad() override;
    void onPointerDown(const PointerData& p) override;
    void onPointerDrag(const PointerData& p) override;

    static float Slider::*valueField() { return &Slider::value_; }

  private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void setFromPointer(Vector2 window);
    float value_ = 0;
};

}  // namespace pv
