/*
 * Sets an alpha cutoff on the Image beside this component when it starts, and throws
 * MissingReference if its object has no Image.
 */
#include "game/menu/CustomButtons.h"

#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace pv {

PV_COMPONENT(CustomButtons) {}

void CustomButtons::onStart() {
    Image* image = gameObject().getComponent<Image>();
    if (!image) throw MissingReference("CustomButtons needs an Image on its object");
    image->alphaHitTestMinimumThreshold = kAlphaThreshold;
}

}  // namespace pv
