#pragma once
// Reads the parameters of one asset description with defaults and range checks. Every read marks
// its key as known; finish() rejects keys nobody read, so a typo such as "radious" is an error
// instead of a silently ignored parameter. Errors are pv::EngineError naming the asset type and
// the parameter.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pv::procedural {

class Params {
  public:
    // kind is "mesh", "texture" or "sound"; the type is read from the description.
    Params(const nlohmann::json& desc, const char* kind);
    // For a nested object (a part of a group): errors name the outer type and "prefix.key".
    Params(const nlohmann::json& desc, const char* kind, std::string outerType, std::string prefix);

    const std::string& type() const { return type_; }
    bool has(const char* key) const { return desc_.contains(key); }

    // Numbers inside [lo, hi] (inclusive).
    float number(const char* key, float def, float lo, float hi);
    int integer(const char* key, int def, int lo, int hi);
    bool flag(const char* key, bool def);
    // A seed: any integer, folded to 64 bits.
    uint64_t seed(const char* key, uint64_t def);
    // [x, y, z]; with allowScalar a single number n means [n, n, n].
    Vector3 vec3(const char* key, Vector3 def, bool allowScalar = false);
    // [x, y]; with allowScalar a single number n means [n, n].
    Vector2 vec2(const char* key, Vector2 def, bool allowScalar = false);
    // "#rrggbb" or "#rrggbbaa".
    Color color(const char* key, Color def);
    std::vector<Color> colors(const char* key, const std::vector<Color>& def, size_t minCount,
                              size_t maxCount);
    std::vector<int> integers(const char* key, const std::vector<int>& def, int lo, int hi, size_t minCount,
                              size_t maxCount);
    std::string choice(const char* key, const char* def, std::initializer_list<const char*> options);
    // The raw value (nullptr when absent), for nested descriptions.
    const nlohmann::json* raw(const char* key);

    // Throws EngineError: `<kind> "<type>": parameter "<key>" <why>`.
    [[noreturn]] void fail(const std::string& key, const std::string& why) const;
    // Rejects any key that was never read.
    void finish() const;

  private:
    const nlohmann::json& desc_;
    std::string kind_, type_, prefix_;
    std::set<std::string> used_;
};

// Parses a colour string, throwing the same kind of error as Params on a bad one.
Color parseColor(const nlohmann::json& v, const Params& p, const std::string& key);

}  // namespace pv::procedural
