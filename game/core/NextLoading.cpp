/*
 * Requests the career scene, whatever mode is stored, from the hook its base runs after the turn.
 */
#include "game/core/NextLoading.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Scenes.h"

namespace pv {

PV_COMPONENT(NextLoading) { t.base("LoaderIndicator"); }

void NextLoading::onTurnOver() { scenes().loadScene(Scenes::Career); }

}  // namespace pv
