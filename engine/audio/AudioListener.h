#pragma once
// The ears of the scene, on the camera. `volume` is the global volume of every sound (0..1) and
// `pause` holds every source; both are statics that keep their values across scene loads.
#include "engine/core/Component.h"

namespace pv {

class AudioListener : public Component {
  public:
    static float volume;
    static bool pause;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

}  // namespace pv
