#pragma once
// The level managers' web links: open the address when the device is online, otherwise show the
// no-internet notice and let the caller's own "OffIntrnetPanel" hide it a second later.
#include <string>

#include "engine/core/Object.h"

namespace pv {

class Component;
class SceneObject;

void openUrlOrShowNotice(Component& caller, const std::string& url, const Ref<SceneObject>& noInternet);

}  // namespace pv
