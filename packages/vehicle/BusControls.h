#pragma once
// The on-screen driving controls: a steering wheel or left/right arrow buttons, the accelerator
// and brake pedals and a handbrake button, all UI widgets that several fingers work at once. The
// keyboard (arrows or WASD, space for the handbrake) and a gamepad ("steer", "throttle" and "brake"
// axes) drive the same inputs. Every frame it hands the combined inputs to the bus's controller:
// `controller` when set, else the controller of the active bus (tagged "Player").
//
// The scheme follows the stored key "control": 2 shows the arrow buttons, 1, 0 or no value shows
// the steering wheel. It is read every frame, so a choice made in the same scene shows at once.
// While the controls are hidden or disabled the bus gets no throttle, brake or steering.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "packages/vehicle/BusInput.h"

namespace pv {

class BusController;
class HoldButton;
class SteeringWheel;

enum class ControlScheme { SteeringWheel = 1, Arrows = 2 };

class BusControls : public Component {
  public:
    static constexpr const char* SchemeKey = "control";
    // The scheme a stored "control" value selects.
    static ControlScheme schemeFor(int stored) {
        return stored == 2 ? ControlScheme::Arrows : ControlScheme::SteeringWheel;
    }

    Ref<BusController> controller;   // optional: the active bus's when empty
    Ref<SceneObject> wheelGroup;     // shown for the steering-wheel scheme
    Ref<SceneObject> arrowGroup;     // shown for the arrow-button scheme
    Ref<SteeringWheel> steeringWheel;
    Ref<HoldButton> leftButton;
    Ref<HoldButton> rightButton;
    Ref<HoldButton> accelerator;
    Ref<HoldButton> brakePedal;
    Ref<HoldButton> handbrakeButton;
    float steerRate = 2.5f;    // per second a held arrow or key moves the steering toward full lock
    float centreRate = 4.0f;   // per second the steering returns once arrows and keys are let go

    ControlScheme scheme() const { return scheme_; }
    // The inputs handed on this frame.
    const BusInput& busInput() const { return given_; }
    // The controller the inputs went to this frame (null when none was found).
    BusController* target() const;

    void onStart() override;
    void update() override;
    void onDisable() override;

  private:
    void applyScheme(bool force);
    BusController* findController() const;
    float digitalSteer(float dt);

    ControlScheme scheme_ = ControlScheme::SteeringWheel;
    float rampedSteer_ = 0;  // arrows and keys, eased toward their target
    BusInput given_;
    Ref<BusController> fed_;
};

}  // namespace pv
