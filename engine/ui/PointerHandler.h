#pragma once
// Components that want pointers (buttons, sliders, the on-screen steering wheel) implement this
// interface next to Component. The UI system sends each pointer's events to the receiver found at
// its press: the nearest object, from the touched graphic upwards, with an active component that
// implements PointerHandler. Every pointer is routed on its own, so one handler may hold several
// fingers at once and two handlers may each hold one.
#include "engine/core/Math.h"

namespace pv {

struct PointerData {
    int id = 0;             // mouse 0, touches 1..n
    Vector2 position;       // window pixels, origin top-left
    Vector2 pressPosition;  // where this pointer went down
    Vector2 delta;          // movement since its previous event
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerData&) {}
    virtual void onPointerUp(const PointerData&) {}     // sent to the press receiver, wherever the pointer is
    virtual void onPointerClick(const PointerData&) {}  // released over the receiver it pressed
    virtual void onPointerDrag(const PointerData&) {}   // moves of a pointer held on this receiver
    virtual void onPointerEnter(const PointerData&) {}
    virtual void onPointerExit(const PointerData&) {}
};

}  // namespace pv
