/*
 * Derives the image's alpha from the time since it was enabled, applying it at once on enabling so
 * no old alpha shows.
 */
#include "game/career/FadeOverlay.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace pv {

PV_COMPONENT(FadeOverlay) {
    t.field("image", &FadeOverlay::image).field("duration", &FadeOverlay::duration);
}

void FadeOverlay::onEnable() {
    elapsed_ = 0;
    apply();
}

void FadeOverlay::update() {
    elapsed_ += time().deltaTime;
    apply();
}

void FadeOverlay::apply() {
    guarded("Fade", [&] {
        // With duration 2, 0.5 seconds in gives 0.75; a duration of zero or less is transparent
        // from the start.
        float left = duration > 0 ? 1 - elapsed_ / duration : 0;
        image->color.a = Mathf::clamp01(left);
    });
}

}  // namespace pv
