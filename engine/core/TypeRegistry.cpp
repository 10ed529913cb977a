/*
 * Keeps each component type's record in a map by name, with a second map from C++ type to name, so
 * a lookup by type ends in the same record. Queries for fields, operations and kinship start at
 * one record and climb its base names. The remaining functions turn text into operation arguments,
 * and values, errors and signatures into readable text.
 */
#include "engine/core/TypeRegistry.h"

#include <charconv>
#include <cstdio>

#include "engine/core/Guard.h"

namespace pv {

// Built on the first call, because components register from static initialisers whose order across
// source files is not fixed.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

// Registering a name again replaces its record. The returned reference stays valid as more types
// are added, since map nodes do not move; registerComponent fills in fields and operations through
// it.
TypeInfo& TypeRegistry::add(TypeInfo info) {
    std::string name = info.name;
    byType_[info.type] = name;
    auto [it, inserted] = byName_.insert_or_assign(name, std::move(info));
    return it->second;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : find(it->second);
}

const FieldInfo* TypeRegistry::field(const TypeInfo* t, const std::string& name) const {
    // The nearest type wins, so a derived field hides a base field of the same name. An
    // unregistered base ends the walk, and the limit of 16 types stops a cycle of base names.
    for (int depth = 0; t && depth < 16; ++depth, t = t->baseName.empty() ? nullptr : find(t->baseName))
        for (const FieldInfo& f : t->fields)
            if (f.name == name) return &f;
    return nullptr;
}

const OpInfo* TypeRegistry::op(const TypeInfo* t, const std::string& name) const {
    for (int depth = 0; t && depth < 16; ++depth, t = t->baseName.empty() ? nullptr : find(t->baseName)) {
        auto it = t->ops.find(name);
        if (it != t->ops.end()) return &it->second;
    }
    return nullptr;
}

// Own fields come first, then each base's; a name declared at two levels is listed twice.
std::vector<const FieldInfo*> TypeRegistry::allFields(const TypeInfo* t) const {
    std::vector<const FieldInfo*> out;
    for (int depth = 0; t && depth < 16; ++depth, t = t->baseName.empty() ? nullptr : find(t->baseName))
        for (const FieldInfo& f : t->fields) out.push_back(&f);
    return out;
}

bool TypeRegistry::isA(const TypeInfo* t, const std::string& name) const {
    for (int depth = 0; t && depth < 16; ++depth, t = t->baseName.empty() ? nullptr : find(t->baseName))
        if (t->name == name) return true;
    return false;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : byName_) out.push_back(n);
    return out;
}

void TypeRegistry::resetAllStatics() const {
    for (const auto& [n, t] : byName_)
        for (const auto& fn : t.resetStatics) fn();
}

bool OpArg::parse(ArgKind kind, const std::string& text, OpArg& out) {
    out = OpArg{};
    out.kind = kind;
    switch (kind) {
        case ArgKind::None: return text.empty();
        case ArgKind::Int: {
            auto r = std::from_chars(text.data(), text.data() + text.size(), out.i);
            // The whole text must be used: "12x" stops at the x and fails, although out.i already
            // holds 12.
            return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
        }
        case ArgKind::Float: {
            char* end = nullptr;
            out.f = std::strtof(text.c_str(), &end);
            return !text.empty() && end == text.c_str() + text.size();
        }
        case ArgKind::Bool:
            if (text == "true") out.b = true;
            else if (text == "false") out.b = false;
            else return false;
            return true;
        case ArgKind::String: out.s = text; return true;
    }
    return false;
}

std::string fieldText(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) {
        float f = v.get<float>();
        char buf[64];
        // Going through float gives the shortest text that reads back as the same float:
        // 0.10000000149011612 prints as 0.1.
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        return std::string(buf, r.ptr);
    }
    // Strings inside may hold any bytes: invalid UTF-8 shows as U+FFFD instead of throwing.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void logGuardedError(Log& log, const std::string& who, std::string_view operation, const char* what) {
    std::string line = who.empty() ? std::string(operation) : who + "." + std::string(operation);
    log.debug(line + ": " + what);
}

// Backs up from the first parenthesis over identifier characters, so "void pv::Door::open(int)"
// gives "open". The view points into the signature, which must outlive it.
std::string_view functionName(const char* signature) {
    std::string_view s(signature);
    size_t end = s.find('(');
    if (end == std::string_view::npos) end = s.size();
    size_t begin = end;
    while (begin > 0) {
        char c = s[begin - 1];
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        --begin;
    }
    return s.substr(begin, end - begin);
}

}  // namespace pv
