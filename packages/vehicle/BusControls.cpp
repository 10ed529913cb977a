/*
 * Merges on-screen controls, keys and axes into one BusInput per frame and hands it to the bus
 * being driven. update applies the control scheme first, then fills given_, then looks up the bus,
 * so a change of scheme or bus counts in the same frame. A BusController keeps its last input
 * until given another, which is why fed_ remembers who received it: that bus is sent a neutral
 * input when the choice changes or this component is disabled.
 */
#include "packages/vehicle/BusControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/HoldButton.h"
#include "packages/vehicle/BusController.h"
#include "packages/vehicle/SteeringWheel.h"

namespace pv {

PV_COMPONENT(BusControls) {
    t.optionalField("controller", &BusControls::controller)
        .optionalField("wheelGroup", &BusControls::wheelGroup)
        .optionalField("arrowGroup", &BusControls::arrowGroup)
        .optionalField("steeringWheel", &BusControls::steeringWheel)
        .optionalField("leftButton", &BusControls::leftButton)
        .optionalField("rightButton", &BusControls::rightButton)
        .optionalField("accelerator", &BusControls::accelerator)
        .optionalField("brakePedal", &BusControls::brakePedal)
        .optionalField("handbrakeButton", &BusControls::handbrakeButton)
        .field("steerRate", &BusControls::steerRate)
        .field("centreRate", &BusControls::centreRate);
}

namespace {
// A button that is missing, hidden or disabled counts as released, whatever its own held state
// says.
bool held(const Ref<HoldButton>& b) { return b && b->isActiveAndEnabled() && b->isHeld(); }
}  // namespace

BusController* BusControls::target() const { return fed_.get(); }

BusController* BusControls::findController() const {
    // An assigned controller wins while it is active; otherwise the object tagged Player is tried,
    // and null means nobody is driven this frame.
    if (controller && controller->isActiveAndEnabled()) return controller.get();
    if (SceneObject* bus = engine().findWithTag("Player"))
        if (auto* c = bus->getComponent<BusController>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void BusControls::onStart() { applyScheme(true); }

void BusControls::applyScheme(bool force) {
    // Read from the store each frame, so a changed setting takes effect without a restart.
    ControlScheme s = schemeFor(store().GetInt(SchemeKey));
    if (s == scheme_ && !force) return;
    scheme_ = s;
    if (wheelGroup) wheelGroup->setActive(s == ControlScheme::SteeringWheel);
    if (arrowGroup) arrowGroup->setActive(s == ControlScheme::Arrows);
}

float BusControls::digitalSteer(float dt) {
    const Input& in = input();
    bool left = in.getKey("left") || in.getKey("a");
    bool right = in.getKey("right") || in.getKey("d");
    if (scheme_ == ControlScheme::Arrows) {
        left |= held(leftButton);
        right |= held(rightButton);
    }
    // Left and right together cancel to 0, which eases the steering back to the middle.
    float want = float(right) - float(left);
    // Toward a lock at steerRate; back to the middle (or through it) at the faster centreRate.
    bool easing = want == 0 || want * rampedSteer_ < 0;
    // From 0.5 with left held, want is -1 and the product -0.5, so centreRate applies until the
    // value has crossed 0, then steerRate.
    rampedSteer_ = Mathf::moveTowards(rampedSteer_, want, (easing ? centreRate : steerRate) * dt);
    return rampedSteer_;
}

void BusControls::update() {
    applyScheme(false);
    // Input smoothing is about the player's hands, not the game clock.
    float dt = time().unscaledDeltaTime;
    const Input& in = input();

    float wheel = scheme_ == ControlScheme::SteeringWheel && steeringWheel && steeringWheel->isActiveAndEnabled()
                      ? steeringWheel->steer()
                      : 0.0f;
    given_.steer = Mathf::clamp(wheel + digitalSteer(dt) + in.axis("steer"), -1.0f, 1.0f);
    // Keys and buttons give full pedal, an axis a partial one; the larger counts, so a resting
    // axis cannot weaken a held key.
    given_.throttle = std::max(held(accelerator) || in.getKey("up") || in.getKey("w") ? 1.0f : 0.0f,
                               Mathf::clamp01(in.axis("throttle")));
    given_.brake = std::max(held(brakePedal) || in.getKey("down") || in.getKey("s") ? 1.0f : 0.0f,
                            Mathf::clamp01(in.axis("brake")));
    given_.handbrake = held(handbrakeButton) || in.getKey("space");

    BusController* c = findController();
    if (fed_ && fed_.get() != c) fed_->setInput({});  // the bus we let go of stops driving
    fed_ = Ref<BusController>(c);
    if (c) c->setInput(given_);
}

void BusControls::onDisable() {
    given_ = {};
    rampedSteer_ = 0;
    if (fed_) fed_->setInput({});
    fed_.reset();
}

}  // namespace pv
