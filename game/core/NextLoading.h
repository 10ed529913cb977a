#pragma once
// A loader indicator that opens the career scene once its turn is over (on every such frame
// until the scene changes).
#include "game/core/LoaderIndicator.h"

namespace pv {

class NextLoading : public LoaderIndicator {
protected:
    void onTurnOver() override;
};

}  // namespace pv
