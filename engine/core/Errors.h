#pragma once
// The engine's errors. Game code never catches them itself: guarded operations
// and every engine callback turn them into one debug log line.
#include <stdexcept>
#include <string>

namespace pv {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An empty handle (never set, or its target destroyed) was dereferenced.
class MissingReference : public EngineError {
public:
    explicit MissingReference(const std::string& what) : EngineError("MissingReference: " + what) {}
};

// An array of references was indexed past its end.
class IndexOutOfRange : public EngineError {
public:
    explicit IndexOutOfRange(const std::string& what) : EngineError("IndexOutOfRange: " + what) {}
};

}  // namespace pv
