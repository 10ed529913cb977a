#include "game/ads/CustomAds.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(CustomAds) {
    t.field("adsSet", &CustomAds::adsSet).op("stopAds", &CustomAds::stopAds);
}

void CustomAds::callAds(const Array<Ref<SceneObject>>& adss) {
    guarded([&] {
        stopAds();
        adsSet = adss;
        adIndex = 0;
        for (auto& panel : adsSet) panel->setActive(false);
        // An empty set has nothing to show: no rotation runs.
        if (adsSet.empty()) return;
        adRoutine = startSequence(adsRoutine(0));
    });
}

void CustomAds::stopAds() {
    if (adRoutine == 0) return;
    stopSequence(adRoutine);
    adRoutine = 0;
}

Sequence CustomAds::adsRoutine(float timer) {
    co_await waitRealSeconds(timer);
    adRoutine = 0;  // this step is the rotation now; a failure in it ends the rotation
    int last = adsSet.length() - 1;
    adsSet[adIndex == 0 ? last : adIndex - 1]->setActive(false);
    adsSet[adIndex]->setActive(true);
    adIndex = adIndex == last ? 0 : adIndex + 1;
    adRoutine = startSequence(adsRoutine(kSecondsPerPanel));
}

}  // namespace pv
