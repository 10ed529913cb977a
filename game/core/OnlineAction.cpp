/*
 * Opens a web address when online, or shows a notice and schedules its removal.
 */
#include "game/core/OnlineAction.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"

namespace pv {

void openUrlOrShowNotice(Component& caller, const std::string& url, const Ref<SceneObject>& noInternet) {
    if (caller.application().online()) {
        caller.application().openURL(url);
        return;
    }
    noInternet->setActive(true);
    // The call goes by name, so renaming the caller's handler means changing this string too.
    caller.callLater("OffIntrnetPanel", 1);
}

}  // namespace pv
