#pragma once
// Makes the button image on its own object ignore touches where the image is nearly transparent
// (alpha below 0.1), so round and shaped buttons react only where they are drawn.
#include "engine/core/Component.h"

namespace pv {

class CustomButtons : public Component {
  public:
    static constexpr float kAlphaThreshold = 0.1f;
    void onStart() override;
};

}  // namespace pv
