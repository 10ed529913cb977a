/*
 * Reads typed parameters out of a JSON description and turns bad input into an EngineError that
 * names the kind, type and parameter. Each typed getter looks its key up through raw(), which also
 * records the key as known, then returns the caller's default if it is absent or checks the value
 * and converts it. finish() compares the description with those recorded keys, so it has to run
 * after the last read.
 */
#include "content/procedural/Params.h"

#include <cmath>
#include <sstream>

#include "engine/core/Errors.h"

namespace pv::procedural {

namespace {
// Stream formatting keeps limits short in messages: 0.05 rather than 0.050000.
std::string show(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

Params::Params(const nlohmann::json& desc, const char* kind) : desc_(desc), kind_(kind) {
    // Throws directly because fail() quotes type_, which has not been read yet.
    if (!desc_.is_object()) throw EngineError(kind_ + " description must be an object: " + desc_.dump());
    if (desc_.contains("type") && desc_["type"].is_string()) type_ = desc_["type"].get<std::string>();
    // The type is read here without raw(), so it is marked by hand or finish() would reject it.
    used_.insert("type");
}

// For an object nested in another description: errors carry the outer type and a dotted path.
// "type" is not marked as used here, so finish() rejects it inside the nested object unless it is
// read.
Params::Params(const nlohmann::json& desc, const char* kind, std::string outerType, std::string prefix)
    : desc_(desc), kind_(kind), type_(std::move(outerType)), prefix_(std::move(prefix)) {
    if (!desc_.is_object()) fail("", "must be an object (got " + desc_.dump() + ")");
}

// Always throws, which is why getters can end on it without a return. With prefix "a", key "b" is
// reported as "a.b" and an empty key as "a".
void Params::fail(const std::string& key, const std::string& why) const {
    std::string name = prefix_.empty() ? key : (key.empty() ? prefix_ : prefix_ + "." + key);
    throw EngineError(kind_ + " \"" + type_ + "\": parameter \"" + name + "\" " + why);
}

// Marks the key even when it is absent. The pointer refers into desc_, so it must not outlive it.
// A key set to null counts as present and fails the getters' type checks.
const nlohmann::json* Params::raw(const char* key) {
    used_.insert(key);
    auto it = desc_.find(key);
    return it == desc_.end() ? nullptr : &*it;
}

// The limits are inclusive and apply to given values only; def is returned unchecked.
float Params::number(const char* key, float def, float lo, float hi) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (!v->is_number()) fail(key, "must be a number (got " + v->dump() + ")");
    float f = v->get<float>();
    // NaN passes both comparisons, so it needs the isfinite test.
    if (!std::isfinite(f) || f < lo || f > hi)
        fail(key, "must be between " + show(lo) + " and " + show(hi) + " (got " + v->dump() + ")");
    return f;
}

int Params::integer(const char* key, int def, int lo, int hi) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    // A value written 2.0 is stored as floating point and is refused here.
    if (!v->is_number_integer()) fail(key, "must be a whole number (got " + v->dump() + ")");
    // The range is checked in the wide type before narrowing: 4294967296 cast to int first would
    // typically become 0 and could pass.
    long long i = v->get<long long>();
    if (i < lo || i > hi)
        fail(key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " (got " +
                      v->dump() + ")");
    return int(i);
}

bool Params::flag(const char* key, bool def) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (!v->is_boolean()) fail(key, "must be true or false (got " + v->dump() + ")");
    return v->get<bool>();
}

uint64_t Params::seed(const char* key, uint64_t def) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    // Tested first because is_number_integer() is also true for unsigned values, and seeds above
    // the int64 maximum must keep their value.
    if (v->is_number_unsigned()) return v->get<uint64_t>();
    // Negative seeds wrap modulo 2^64, so -1 gives 18446744073709551615.
    if (v->is_number_integer()) return uint64_t(v->get<int64_t>());
    fail(key, "must be a whole number (got " + v->dump() + ")");
}

Vector3 Params::vec3(const char* key, Vector3 def, bool allowScalar) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (allowScalar && v->is_number()) {
        float f = v->get<float>();
        if (!std::isfinite(f)) fail(key, "must be finite");
        return {f, f, f};
    }
    // The array and size tests come first so that the indexing after them stays in bounds.
    if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !(*v)[2].is_number())
        fail(key, std::string("must be [x, y, z]") + (allowScalar ? " or a number" : "") + " (got " +
                      v->dump() + ")");
    Vector3 r{(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) fail(key, "must be finite");
    return r;
}

Vector2 Params::vec2(const char* key, Vector2 def, bool allowScalar) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (allowScalar && v->is_number()) {
        float f = v->get<float>();
        return {f, f};
    }
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        fail(key, std::string("must be [x, y]") + (allowScalar ? " or a number" : "") + " (got " + v->dump() +
                      ")");
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Color parseColor(const nlohmann::json& v, const Params& p, const std::string& key) {
    Color c;
    // The string test must come first, since get<std::string>() throws the JSON library's own
    // error on other types.
    if (!v.is_string() || !Color::fromHex(v.get<std::string>(), c))
        p.fail(key, "must be a colour \"#rrggbb\" or \"#rrggbbaa\" (got " + v.dump() + ")");
    return c;
}

Color Params::color(const char* key, Color def) {
    const nlohmann::json* v = raw(key);
    return v ? parseColor(*v, *this, key) : def;
}

std::vector<Color> Params::colors(const char* key, const std::vector<Color>& def, size_t minCount,
                                  size_t maxCount) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount)
        fail(key, "must be a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) +
                      " colours (got " + v->dump() + ")");
    std::vector<Color> out;
    // A bad entry is reported under the list's key with its own value, not its index.
    for (size_t i = 0; i < v->size(); ++i) out.push_back(parseColor((*v)[i], *this, std::string(key)));
    return out;
}

std::vector<int> Params::integers(const char* key, const std::vector<int>& def, int lo, int hi,
                                  size_t minCount, size_t maxCount) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount)
        fail(key, "must be a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) +
                      " whole numbers (got " + v->dump() + ")");
    std::vector<int> out;
    for (const auto& e : *v) {
        // The type test guards the conversions, and the range test makes the narrowing to int
        // below lossless.
        if (!e.is_number_integer() || e.get<long long>() < lo || e.get<long long>() > hi)
            fail(key, "entries must be whole numbers between " + std::to_string(lo) + " and " +
                          std::to_string(hi) + " (got " + e.dump() + ")");
        out.push_back(e.get<int>());
    }
    return out;
}

std::string Params::choice(const char* key, const char* def, std::initializer_list<const char*> options) {
    const nlohmann::json* v = raw(key);
    if (!v) return def;
    std::string list;
    for (const char* o : options) {
        if (v->is_string() && v->get<std::string>() == o) return o;
        // Gathers the options passed over so far; the list is complete only when none matched,
        // which is when the message needs it.
        list += std::string(list.empty() ? "" : ", ") + "\"" + o + "\"";
    }
    fail(key, "must be one of " + list + " (got " + v->dump() + ")");
}

// Catches misspelt keys and keys the chosen type never reads: "wheels" on a "bus" fails because
// buildBus does not ask for it. A key read only in a branch that was not taken is rejected too.
void Params::finish() const {
    for (auto it = desc_.begin(); it != desc_.end(); ++it)
        if (!used_.count(it.key())) fail(it.key(), "is unknown to this type");
}

}  // namespace pv::procedural
