#pragma once
// A loader indicator that stays where it is once its turn is over.
#include "game/core/LoaderIndicator.h"

namespace pv {

class NextLoading1 : public LoaderIndicator {};

}  // namespace pv
