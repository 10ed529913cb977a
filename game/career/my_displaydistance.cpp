#include "game/career/my_displaydistance.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/Keys.h"

namespace pv {

PV_COMPONENT(my_displaydistance) {}

std::string my_displaydistance::format(float metres) {
    // Out of the int range (a corrupt value) would be undefined; the marker never stores one.
    double whole = std::trunc(double(metres));
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) whole = 0;
    return std::to_string(int(whole)) + "m";
}

void my_displaydistance::update() {
    guarded([&] {
        Text* label = gameObject().getComponent<Text>();
        if (!label) throw MissingReference("no text label on " + gameObject().name);
        label->text = format(Keys::Maonnisiri.get(*this));
    });
}

}  // namespace pv
