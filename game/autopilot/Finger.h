#pragma once
// The autopilot's fingers on the screen: taps and holds on UI widgets, sent as pointer events at
// the widget's centre exactly as a touch would arrive, so the UI's own routing decides what they
// reach. Also finds the widget a player would press for an operation ("the button that calls
// GameManager.Instruction_Next").
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/autopilot/AutopilotInput.h"

namespace pv {

class Engine;
class SceneObject;
class Button;
class HoldButton;
class Toggle;

// Matches any argument (or none) when looking for a widget by the operation it calls.
inline constexpr int kAnyArg = -1000000;

class Finger {
  public:
    using Send = std::function<void(const AutopilotInput&)>;
    Finger(Engine& engine, Send send) : engine_(engine), send_(std::move(send)) {}

    // Active, interactable buttons whose click calls `op` (with that int or bool argument unless
    // kAnyArg).
    std::vector<Button*> buttonsCalling(const std::string& op, int arg = kAnyArg) const;
    Button* buttonCalling(const std::string& op, int arg = kAnyArg) const;
    // The active hold button whose press calls `op` with that argument.
    HoldButton* holdCalling(const std::string& op, int arg = kAnyArg) const;

    // Whether a tap at the object's centre would reach it; `why` names what is on top otherwise.
    bool reachable(SceneObject& target, std::string& why) const;
    // Presses now and lets go on the next call of `update` (a tap lasts two frames).
    bool tap(SceneObject& target, std::string& why);
    // What a person does when something popped up over the widget they meant to tap (the daily
    // gift, a notice, the quit panel): taps the popup's own way out ("Close", "No", "Ok", or the
    // notice itself) and tries again later. True when it tapped one; `why` says what was done.
    bool closePopupOver(SceneObject& target, std::string& why);
    // Holds or lets go of a widget (one finger each).
    bool hold(SceneObject& target, bool down, std::string& why);
    // A tap at a window point with no widget under it (a full-screen ad's close button).
    void tapAt(Vector2 at);
    bool holding(SceneObject& target) const;
    // Lets go of every finger.
    void releaseAll();
    // Once a frame: finishes taps.
    void update();
    bool busy() const { return !pendingUps_.empty(); }

  private:
    int idFor(SceneObject& target);
    Engine& engine_;
    Send send_;
    struct Pending {
        int id;
        Vector2 at;
    };
    std::vector<Pending> pendingUps_;
    std::map<const SceneObject*, Pending> held_;
    int nextId_ = 11;
};

}  // namespace pv
