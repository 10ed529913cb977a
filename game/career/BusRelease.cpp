#include "game/career/BusRelease.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/career/CareerRules.h"

namespace pv {

PV_COMPONENT(BusRelease) {
    t.op("Release", &BusRelease::Release);
}

void BusRelease::Release() {
    guarded("Release", [&] { career::setPlayerKinematic(engine(), false); });
}

}  // namespace pv
