#pragma once
// The catch-all guard: an error inside a guarded operation ends that operation, the steps already
// done stay done, one debug line is logged, and the game goes on.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace pv {

// The bare name of the function a compiler's signature text names ("void pv::Bus::onStart()" gives
// "onStart"; a lambda's gives the function it was written in).
std::string_view functionName(const char* signature);

void logGuardedError(Log& log, const std::string& who, std::string_view operation, const char* what);

template <class F>
bool guard(Log& log, const std::string& who, std::string_view operation, F&& fn) {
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
