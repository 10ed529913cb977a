/*
 * Registers an indicator that takes its whole behaviour from its base.
 */
#include "game/core/NextLoading1.h"

#include "engine/core/TypeRegistry.h"

namespace pv {

PV_COMPONENT(NextLoading1) { t.base("LoaderIndicator"); }

}  // namespace pv
