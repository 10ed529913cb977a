/*
 * Registers a component that builds on the shared loader indicator.
 */
#include "game/core/Splash.h"

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(Splash) { t.base("LoaderIndicator"); }

}  // namespace pv
