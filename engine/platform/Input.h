#pragma once
// Input state for one frame. The desktop player and the headless runner feed it; components read it.
// Keys are named in lower case: "back" (Escape, gamepad B, Android back), "up", "down", "left",
// "right", "w", "a", "s", "d", "space", "h", "return", "f3", ... Axes carry analogue controls
// ("steer" -1..1, "throttle" 0..1, "brake" 0..1 from a gamepad).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace pv {

struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Down;
    int id = 0;          // mouse is 0; touches 1..n
    Vector2 position;    // window pixels, origin top-left
};

class Input {
public:
    // Feeding (player / runner), between frames.
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void setAxis(const std::string& axis, float value);
    void pointer(const PointerEvent& e) { pointerQueue_.push_back(e); }
    void scroll(float delta) { scroll_ += delta; }

    // Reading (components), during a frame.
    bool getKeyDown(const std::string& key) const { return down_.count(key) > 0; }
    bool getKey(const std::string& key) const { return held_.count(key) > 0; }
    bool getKeyUp(const std::string& key) const { return up_.count(key) > 0; }
    float axis(const std::string& name) const;
    float scrollDelta() const { return scrollFrame_; }
    // Pointer events of this frame, in order (the UI routes them first).
    const std::vector<PointerEvent>& pointerEvents() const { return pointerFrame_; }
    // Positions of pointers currently held, by id.
    const std::unordered_map<int, Vector2>& pointersHeld() const { return pointersHeld_; }

    // Engine: start of a frame moves queued input into the frame; end of frame clears edges.
    void beginFrame();
    void endFrame();
    void releaseAll();

    // The key names devices produce (the desktop player's keyboard and gamepad mapping): letters,
    // digits, "back", the arrows, "space", "return", "backspace", "tab", "shift", "ctrl", "pause",
    // "f1".."f5", "f11", "f12". Scripts and recordings may name only these.
    static bool isKeyName(const std::string& name);

private:
    std::unordered_set<std::string> held_, down_, up_, pendingDown_, pendingUp_;
    std::unordered_map<std::string, float> axes_;
    std::vector<PointerEvent> pointerQueue_, pointerFrame_;
    std::unordered_map<int, Vector2> pointersHeld_;
    float scroll_ = 0, scrollFrame_ = 0;
};

}  // namespace pv
