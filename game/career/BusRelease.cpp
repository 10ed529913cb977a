#include "game/career/BusRelease.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"
#include "game/career/GameManager.h"

namespace pv {

PV_COMPONENT(BusRelease) {
    t.op("Release", &BusRelease::Release);
}

void BusRelease::Release() {
    guarded([&] {
        // A bus frozen by the end of the attempt stays where it is.
        if (!career::manager().running()) return;
        career::setPlayerKinematic(engine(), false);
    });
}

}  // namespace pv
