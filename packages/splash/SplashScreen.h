#pragma once
// The boot scene's logo sequence: the title card fades in, holds and fades out over `duration`
// seconds, then `nextScene` loads. A tap (or the return, space or back key) skips straight to the
// load. Counts real time, so a time scale left at 0 cannot hold the game on its logo.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class Graphic;

class SplashScreen : public Component {
  public:
    std::string nextScene = "MainMenu";
    float duration = 3.0f;  // seconds from the first frame to the load
    float fadeIn = 0.6f;    // seconds of fading in at the start
    float fadeOut = 0.6f;   // seconds of fading out before the load
    bool skipOnTap = true;
    Array<Ref<Graphic>> card;  // what fades, each with the graphics under it

    float elapsed() const { return elapsed_; }
    // Opacity of the card now, 0..1.
    float cardAlpha() const;
    bool finished() const { return requested_; }
    // Loads the next scene now (once).
    void Skip();

    void onStart() override;
    void update() override;

  private:
    void applyAlpha();
    float elapsed_ = 0;
    bool requested_ = false;
};

}  // namespace pv
