#pragma once
// The catch-all guard: an error inside a guarded operation ends that operation, the steps already
// done stay done, one debug line is logged, and the game goes on.
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace pv {

void logGuardedError(Log& log, const std::string& who, const char* operation, const char* what);

template <class F>
bool guard(Log& log, const std::string& who, const char* operation, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        logGuardedError(log, who, operation, e.what());
    } catch (...) {
        logGuardedError(log, who, operation, "unknown error");
    }
    return false;
}

}  // namespace pv
