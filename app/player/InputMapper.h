#pragma once
// Turns SDL events into the engine's input: the mouse (pointer 0) and fingers (pointers 1..n) as
// pointer events in drawable pixels, keys by their lower-case names ("back" for Escape and the
// Android back key), and a game controller as driving axes ("steer", "throttle", "brake") and keys
// (B is "back"). Needs no window: tests feed it hand-made events.
#include <SDL2/SDL.h>

#include <string>
#include <unordered_map>

namespace pv {

class Input;

// The engine's name for a key, or null for keys the game does not use.
const char* keyNameFor(SDL_Keycode key);
// The engine's key name for a controller button, or null.
const char* buttonNameFor(SDL_GameControllerButton button);

class InputMapper {
public:
    explicit InputMapper(Input& input) : input_(input) {}

    // Window size in points and its drawable size in pixels (they differ on high-DPI screens).
    void setWindowSize(int windowW, int windowH, int drawableW, int drawableH);
    // Feeds one event; returns false when the event is not input (window, quit...).
    bool handle(const SDL_Event& e);
    // Focus lost: every held key, axis and pointer is let go so nothing sticks down.
    void releaseAll();

    static constexpr float kStickDeadZone = 0.15f;
    // Stick or trigger value in -1..1 (0..1 for triggers) with the dead zone taken out.
    static float axisValue(Sint16 raw, bool trigger);

private:
    Input& input_;
    float scaleX_ = 1, scaleY_ = 1;  // window points to drawable pixels
    float drawableW_ = 1280, drawableH_ = 720;
    // Finger ids are arbitrary 64-bit numbers; pointers get small ids from 1 while held.
    std::unordered_map<SDL_FingerID, int> fingers_;
    int pointerIdFor(SDL_FingerID f, bool create);
    bool mouseDown_ = false;
};

}  // namespace pv
