#pragma once
// A gate of the checkpoint chain. `no` (gates still to pass) is one count for all gates and the
// whole run; passing a gate counts down, plays the sound, shows the next gate and hides this one.
// Past the last gate the display goes and the count is rearmed to 6.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class AudioSource;
class Text;

class checkpoints : public Component {
  public:
    static int no;
    Ref<SceneObject> nextopen;
    Ref<SceneObject> checkpoint_text;
    Ref<Text> text;
    Ref<AudioSource> source;

    static constexpr int kGates = 6;

    void onStart() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pv
