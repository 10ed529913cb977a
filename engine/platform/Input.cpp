/*
 * Collects device events as they arrive and shows them to components one frame at a time. Key
 * edges, pointer events and scroll wait in pending members until beginFrame() moves them into the
 * frame members, which endFrame() empties. Held keys and axes change at once, without waiting for
 * a frame.
 */
#include "engine/platform/Input.h"

namespace pv {

bool Input::isKeyName(const std::string& name) {
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> n{"back",  "up",    "down", "left", "right", "space", "return", "backspace",
                                          "tab",   "shift", "ctrl", "pause", "f1",   "f2",    "f3",     "f4",
                                          "f5",    "f11",   "f12"};
        for (char c = 'a'; c <= 'z'; ++c) n.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) n.insert(std::string(1, c));
        return n;
    }();
    return names.count(name) > 0;
}

void Input::keyDown(const std::string& key) {
    // Key repeat sends more downs while the key is held; only the first makes an edge.
    if (!held_.count(key)) pendingDown_.insert(key);
    held_.insert(key);
}

void Input::keyUp(const std::string& key) {
    // A release with no press before it is ignored. A press and release between two frames show
    // both edges in the next one.
    if (held_.erase(key) || pendingDown_.count(key)) pendingUp_.insert(key);
}

void Input::setAxis(const std::string& axis, float value) { axes_[axis] = value; }

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::beginFrame() {
    down_.swap(pendingDown_);
    pendingDown_.clear();
    up_.swap(pendingUp_);
    pendingUp_.clear();
    pointerFrame_.swap(pointerQueue_);
    pointerQueue_.clear();
    for (const PointerEvent& e : pointerFrame_) {
        if (e.type == PointerEvent::Type::Up) pointersHeld_.erase(e.id);
        else if (e.type == PointerEvent::Type::Down) pointersHeld_[e.id] = e.position;
        // A move only updates a pointer that is pressed: a hovering mouse holds nothing.
        else if (auto it = pointersHeld_.find(e.id); it != pointersHeld_.end()) it->second = e.position;
    }
    scrollFrame_ = scroll_;
    scroll_ = 0;
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
    pointerFrame_.clear();
    scrollFrame_ = 0;
}

void Input::releaseAll() {
    for (const auto& k : held_) pendingUp_.insert(k);
    held_.clear();
    axes_.clear();
    // Held pointers stay in the map until the next beginFrame() handles these queued releases, so
    // components see an Up event for them.
    for (const auto& [id, pos] : pointersHeld_) pointerQueue_.push_back({PointerEvent::Type::Up, id, pos});
}

}  // namespace pv
