#pragma once
// The distance readout: the label on this object shows the stored distance to the current
// navigation target ("Maonnisiri") in whole metres, "123m".
#include <string>

#include "engine/core/Component.h"

namespace pv {

class my_displaydistance : public Component {
  public:
    // 123.9 -> "123m": the fraction is dropped.
    static std::string format(float metres);

    void update() override;
};

}  // namespace pv
