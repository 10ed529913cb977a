/*
 * Turns SDL events into the calls Input understands: named keys, pointers, scrolling and named
 * axes. handle() is the entry point and sends keyboard keys and controller buttons through the
 * same keyDown and keyUp names, so the receiver need not tell them apart. Mouse and finger
 * positions both come out in drawable pixels, which relies on setWindowSize having been given the
 * current sizes. The finger table lasts from a finger's press to its release, or until releaseAll
 * empties it.
 */
#include "app/player/InputMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"

namespace pv {

// Null means the key has no name here, and handle() then drops it. The names are string literals,
// so the pointers stay valid for the whole run.
const char* keyNameFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return "back";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_SPACE: return "space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "return";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_TAB: return "tab";
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return "shift";
        case SDLK_LCTRL:
        case SDLK_RCTRL: return "ctrl";
        case SDLK_F1: return "f1";
        case SDLK_F2: return "f2";
        case SDLK_F3: return "f3";
        case SDLK_F4: return "f4";
        case SDLK_F5: return "f5";
        case SDLK_F11: return "f11";
        case SDLK_F12: return "f12";
        default: break;
    }
    static const char* const kLetters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // SDL's letter and digit keycodes are their ASCII values and run without gaps, so the offset
    // is the index: SDLK_c - SDLK_a is 2, giving "c".
    if (key >= SDLK_a && key <= SDLK_z) return kLetters[key - SDLK_a];
    if (key >= SDLK_0 && key <= SDLK_9) return kDigits[key - SDLK_0];
    return nullptr;
}

const char* buttonNameFor(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: return "back";
        case SDL_CONTROLLER_BUTTON_A: return "return";
        case SDL_CONTROLLER_BUTTON_X: return "space";  // handbrake
        case SDL_CONTROLLER_BUTTON_Y: return "h";      // horn
        case SDL_CONTROLLER_BUTTON_START: return "pause";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "right";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "c";   // camera
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "l";  // lights
        default: return nullptr;
    }
}

float InputMapper::axisValue(Sint16 raw, bool trigger) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, hence the lower limit.
    float v = std::max(-1.0f, float(raw) / 32767.0f);
    float m = std::fabs(v);
    if (m < kStickDeadZone) return 0;
    // Rescaled so the value grows from 0 at the dead zone's edge instead of jumping. With a dead
    // zone of 0.2, for instance, a reading of 0.6 would become 0.5, and full travel still gives 1.
    float scaled = (m - kStickDeadZone) / (1 - kStickDeadZone);
    v = std::copysign(std::min(scaled, 1.0f), v);
    return trigger ? std::max(v, 0.0f) : v;
}

// The mouse is reported in window units, which differ from pixels on a high-density display: a
// window 800 wide with a drawable of 1600 gives a scale of 2, so x = 100 becomes 200. A window
// size of 0 falls back to a scale of 1.
void InputMapper::setWindowSize(int ww, int wh, int dw, int dh) {
    drawableW_ = float(std::max(dw, 1));
    drawableH_ = float(std::max(dh, 1));
    scaleX_ = ww > 0 ? drawableW_ / float(ww) : 1;
    scaleY_ = wh > 0 ? drawableH_ / float(wh) : 1;
}

// Gives -1 for an unknown finger unless `create` is set. Finger ids start at 1 because the mouse
// uses 0.
int InputMapper::pointerIdFor(SDL_FingerID f, bool create) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 1;  // the lowest id not held, so a second finger is 2 while the first is down
    // Tries ids upward until no held finger has the one tried; with 1 and 3 held, the new finger
    // gets 2. The break leaves before ++id, so the free id is kept.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [k, v] : fingers_)
            if (v == id) taken = true;
        if (!taken) break;
    }
    fingers_[f] = id;
    return id;
}

// True means the event type is one handled here, even when the event itself is ignored, such as an
// unnamed key; false leaves it to the caller.
bool InputMapper::handle(const SDL_Event& e) {
    using T = PointerEvent::Type;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const char* name = keyNameFor(e.key.keysym.sym);
            if (!name) return true;
            if (e.type == SDL_KEYDOWN) {
                // Held keys repeat their down event; only the first is a press.
                if (!e.key.repeat) input_.keyDown(name);
            } else {
                input_.keyUp(name);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as fingers; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            input_.pointer({mouseDown_ ? T::Down : T::Up, 0, {e.button.x * scaleX_, e.button.y * scaleY_}});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input_.pointer({T::Move, 0, {e.motion.x * scaleX_, e.motion.y * scaleY_}});
            return true;
        case SDL_MOUSEWHEEL:
            input_.scroll(float(e.wheel.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window.
            Vector2 p{std::clamp(e.tfinger.x, 0.0f, 1.0f) * drawableW_, std::clamp(e.tfinger.y, 0.0f, 1.0f) * drawableH_};
            // Only a press may create an id; motion and release must find the one already given.
            int id = pointerIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;  // a finger that went down before we were watching
            T type = e.type == SDL_FINGERDOWN ? T::Down : e.type == SDL_FINGERUP ? T::Up : T::Move;
            input_.pointer({type, id, p});
            // Erased after the Up is sent, which frees the id for the next finger to go down.
            if (type == T::Up) fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto axis = SDL_GameControllerAxis(e.caxis.axis);
            // The stick keeps its sign, so steering runs from -1 to 1, while the triggers are held
            // to 0 to 1. Other axes are accepted and ignored.
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) input_.setAxis("steer", axisValue(e.caxis.value, false));
            else if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) input_.setAxis("throttle", axisValue(e.caxis.value, true));
            else if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) input_.setAxis("brake", axisValue(e.caxis.value, true));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = buttonNameFor(SDL_GameControllerButton(e.cbutton.button));
            if (!name) return true;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) input_.keyDown(name);
            else input_.keyUp(name);
            return true;
        }
        default:
            return false;
    }
}

// With the table emptied, a finger still on the screen is ignored until it is lifted and pressed
// again, so it cannot send a Move or Up for a press already released.
void InputMapper::releaseAll() {
    input_.releaseAll();
    fingers_.clear();
    mouseDown_ = false;
}

}  // namespace pv
