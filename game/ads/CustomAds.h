#pragma once
// The game's own promotion panels in the menu: the panels of one set are shown one at a time, the
// next every 6 seconds of real time (so the rotation keeps going while the game is paused), round
// and round until stopped or handed another set.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;

class CustomAds : public Component {
  public:
    Array<Ref<SceneObject>> adsSet;

    static constexpr float kSecondsPerPanel = 6;

    // Rotates `adss` from its first panel (shown on the next frame), replacing any rotation.
    void callAds(const Array<Ref<SceneObject>>& adss);
    // Stops the rotation; the panel on screen stays.
    void stopAds();

    bool rotating() const { return adRoutine != 0; }
    int nextIndex() const { return adIndex; }

  private:
    Sequence adsRoutine(float timer);

    int adIndex = 0;
    SequenceId adRoutine = 0;  // 0: no rotation
};

}  // namespace pv
