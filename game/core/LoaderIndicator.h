#pragma once
// The rotating loader indicators of the boot and loading screens. Each turns clockwise on screen
// until the z part of its world rotation reaches -0.85 (about 116 degrees from upright); the
// variants differ only in what they do once the turn is over.
#include "engine/core/Component.h"

namespace pv {

class LoaderIndicator : public Component {
public:
    float rotateSpeed = 200;  // degrees per second

    void update() override;
    // True once the turn is over.
    bool turnOver() const;

protected:
    virtual void onTurnOver() {}
};

}  // namespace pv
