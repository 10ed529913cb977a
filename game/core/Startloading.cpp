#include "game/core/Startloading.h"

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Keys.h"
#include "game/core/Scenes.h"

namespace pv {

PV_COMPONENT(Startloading) {
    t.field("load", &Startloading::load)
        .field("loadingtext", &Startloading::loadingtext)
        .field("speed", &Startloading::speed);
}

int Startloading::percentOf(float fill) {
    // In float, as the bar holds it: 0.575f * 100 is exactly 57.5 and goes to 58.
    float percent = fill * 100.0f;
    return int(std::nearbyint(percent));  // the default rounding mode: halves to even
}

// The gameplay scene's files are read on worker threads while the bar fills, so that the frame at
// 95 % only builds it and the bar moves meanwhile.
void Startloading::onStart() {
    guarded([&] {
        if (const char* scene = Scenes::forMode(Keys::Mode.get(*this))) scenes().prefetchScene(scene);
    });
}

void Startloading::update() {
    guarded([&] {
        float f = load->fillAmount();
        load->setFillAmount(Mathf::lerp(f, 1.0f, Mathf::clamp01(speed * time().deltaTime)));
        float fill = load->fillAmount();
        loadingtext->text = std::to_string(percentOf(fill)) + "%";
        if (fill >= 0.5f && !showads) {
            requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
            showads = true;
        }
        if (fill >= 0.95f && !once) {
            if (const char* scene = Scenes::forMode(Keys::Mode.get(*this))) scenes().loadScene(scene);
            once = true;
        }
    });
}

}  // namespace pv
