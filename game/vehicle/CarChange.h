#pragma once
// The steering tuning panel: shows the bus controller's high-speed steering angle and the speed
// from which it applies, steps each up or down (no bounds: the player tunes freely), and swaps
// between two vehicles. Nothing is stored; a scene load restores the controller's own values.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;
class Text;
class BusController;

class CarChange : public Component {
  public:
    Ref<SceneObject> carA, carB;
    Ref<Text> txt1;  // high-speed steering angle
    Ref<Text> txt2;  // speed from which it applies
    Ref<BusController> vico;

    void update() override;

    void increasesteerangle();
    void decreasesteerangle();
    void increasemaxspeed();
    void decreasemaxspeed();
    void change();
    void sterrangle();

    // A float the way the labels show it: up to seven significant digits, no trailing zeros.
    static std::string generalNumber(float v);
};

}  // namespace pv
