/*
 * Runs a clock that drives both the card's opacity and the moment of the scene load. Each update
 * either skips on input or advances elapsed_, repaints the card and, once the duration is reached,
 * calls the same Skip. requested_ is the end state: after it is set, the clock and the fade stand
 * still.
 */
#include "packages/splash/SplashScreen.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"

namespace pv {

PV_COMPONENT(SplashScreen) {
    t.field("nextScene", &SplashScreen::nextScene)
        .field("duration", &SplashScreen::duration)
        .field("fadeIn", &SplashScreen::fadeIn)
        .field("fadeOut", &SplashScreen::fadeOut)
        .field("skipOnTap", &SplashScreen::skipOnTap)
        .field("card", &SplashScreen::card)
        .op("Skip", &SplashScreen::Skip);
}

float SplashScreen::cardAlpha() const {
    // The lower of the two ramps wins. With the defaults, 0.3 s gives 0.3 / 0.6 = 0.5, and so does
    // 2.7 s.
    float a = 1;
    if (fadeIn > 0) a = std::min(a, elapsed_ / fadeIn);
    if (fadeOut > 0) a = std::min(a, (duration - elapsed_) / fadeOut);
    return Mathf::clamp01(a);
}

void SplashScreen::onStart() { applyAlpha(); }

void SplashScreen::update() {
    if (requested_) return;
    if (skipOnTap) {
        bool tapped = input().getKeyDown("return") || input().getKeyDown("space") || input().getKeyDown("back");
        for (const PointerEvent& e : input().pointerEvents()) tapped |= e.type == PointerEvent::Type::Down;
        if (tapped) {
            Skip();
            return;
        }
    }
    // A loading stall must not swallow the logo: at most a tenth of a second per frame.
    elapsed_ += std::min(time().unscaledDeltaTime, 0.1f);
    applyAlpha();
    if (elapsed_ >= duration) Skip();
}

void SplashScreen::Skip() {
    // Scripts can call this as well as update, so a repeat must not load the scene twice.
    if (requested_) return;
    requested_ = true;
    scenes().loadScene(nextScene);
}

void SplashScreen::applyAlpha() {
    float a = cardAlpha();
    // A listed graphic fades with everything drawn under it (a logo's lettering, a label).
    for (auto& g : card)
        if (g)
            for (Graphic* each : g->gameObject().getComponentsInChildren<Graphic>(true)) each->setAlphaFactor(a);
}

}  // namespace pv
