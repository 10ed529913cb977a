#pragma once
// The registry of component types. Each type registers its name, its fields (name, type) and its
// public operations (no argument, or one int, float, bool or string) in one short block:
//
//   PV_COMPONENT(Startloading) {
//       t.field("load", &Startloading::load)
//        .field("speed", &Startloading::speed)
//        .op("Begin", &Startloading::Begin);
//   }
//
// Scene files, button bindings, delayed calls by name, the validator, the headless runner and the
// debug inspector all use this one registry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"

namespace pv {

class Component;

enum class ArgKind { None, Int, Float, Bool, String };

struct OpArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    static OpArg none() { return {}; }
    static OpArg ofInt(int v) { OpArg a; a.kind = ArgKind::Int; a.i = v; return a; }
    static OpArg ofFloat(float v) { OpArg a; a.kind = ArgKind::Float; a.f = v; return a; }
    static OpArg ofBool(bool v) { OpArg a; a.kind = ArgKind::Bool; a.b = v; return a; }
    static OpArg ofString(std::string v) { OpArg a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    // Parses text into the given kind; false when it does not fit.
    static bool parse(ArgKind kind, const std::string& text, OpArg& out);
};

struct FieldInfo {
    std::string name;
    std::string typeName;       // for messages and docs ("float", "ref SceneObject", "array of ...")
    bool isStatic = false;
    bool optional = false;      // a reference that may stay empty (the validator skips it)
    bool isReference = false;   // reference or array of references
    std::function<void(Component*, const nlohmann::json&, FieldContext&)> set;  // null for statics
    std::function<nlohmann::json(const Component*)> get;
    // Paths of reference slots left empty ("" for the field itself, "[3]" for an element).
    std::function<void(const Component*, std::vector<std::string>&)> emptyRefs;
    // Other faults of the value ("onClick[0]: gui has no operation Foo"); null when it cannot have any.
    std::function<void(const Component*, std::vector<std::string>&)> problems;
    // Makes the pure data a scene file's value names (an asset) ahead of the load, from any
    // thread; null when there is nothing to make.
    void (*prepare)(const nlohmann::json&) = nullptr;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    std::string baseName;  // registered base type whose fields and operations it inherits
    std::vector<FieldInfo> fields;
    std::map<std::string, OpInfo> ops;
    std::vector<std::function<void()>> resetStatics;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    // Field or operation, looking through base types too.
    const FieldInfo* field(const TypeInfo* t, const std::string& name) const;
    const OpInfo* op(const TypeInfo* t, const std::string& name) const;
    std::vector<const FieldInfo*> allFields(const TypeInfo* t) const;
    bool isA(const TypeInfo* t, const std::string& name) const;
    std::vector<std::string> names() const;
    // Puts every registered static back to its start value (tests start each case clean).
    void resetAllStatics() const;

    TypeInfo& add(TypeInfo info);

private:
    std::map<std::string, TypeInfo> byName_;
    std::map<std::type_index, std::string> byType_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V>
    TypeBuilder& field(const std::string& name, V T::*member, bool optional = false) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<V>::typeName();
        f.optional = optional;
        f.isReference = FieldCodec<V>::isReference;
        f.set = [member, name](Component* c, const nlohmann::json& j, FieldContext& ctx) {
            FieldCodec<V>::decode(j, static_cast<T*>(c)->*member, ctx);
        };
        f.get = [member](const Component* c) { return FieldCodec<V>::encode(static_cast<const T*>(c)->*member); };
        if constexpr (FieldCodec<V>::isReference)
            f.emptyRefs = [member](const Component* c, std::vector<std::string>& out) {
                FieldCodec<V>::emptySlots(static_cast<const T*>(c)->*member, "", out);
            };
        if constexpr (detail::HasProblems<V>)
            f.problems = [member](const Component* c, std::vector<std::string>& out) {
                FieldCodec<V>::problems(static_cast<const T*>(c)->*member, "", out);
            };
        if constexpr (detail::HasPrepare<V>) f.prepare = &FieldCodec<V>::prepare;
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A reference field that may legitimately stay empty.
    template <class V>
    TypeBuilder& optionalField(const std::string& name, V T::*member) {
        return field(name, member, true);
    }
    // A static value, readable by the headless runner and reset between tests.
    template <class V>
    TypeBuilder& staticField(const std::string& name, V* var, V startValue = V{}) {
        FieldInfo f;
        f.name = name;
        f.typeName = "static " + FieldCodec<V>::typeName();
        f.isStatic = true;
        f.get = [var](const Component*) { return FieldCodec<V>::encode(*var); };
        info_.fields.push_back(std::move(f));
        info_.resetStatics.push_back([var, startValue] { *var = startValue; });
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)()) {
        return addOp(name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(int)) {
        return addOp(name, ArgKind::Int, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.i); });
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(float)) {
        return addOp(name, ArgKind::Float, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.f); });
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(bool)) {
        return addOp(name, ArgKind::Bool, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.b); });
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(std::string)) {
        return addOp(name, ArgKind::String, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.s); });
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(const std::string&)) {
        return addOp(name, ArgKind::String, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.s); });
    }
    // Inherit the fields and operations of a registered base type.
    TypeBuilder& base(const std::string& baseName) {
        info_.baseName = baseName;
        return *this;
    }
    // An extra reset hook for statics that are not registered fields.
    TypeBuilder& onReset(std::function<void()> fn) {
        info_.resetStatics.push_back(std::move(fn));
        return *this;
    }

private:
    TypeBuilder& addOp(const std::string& name, ArgKind kind, std::function<void(Component&, const OpArg&)> fn) {
        info_.ops[name] = OpInfo{name, kind, std::move(fn)};
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
bool registerComponent(const std::string& name, void (*fill)(TypeBuilder<T>&), bool abstract = false) {
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        if (!abstract) info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeInfo& stored = TypeRegistry::instance().add(std::move(info));
    TypeBuilder<T> b(stored);
    fill(b);
    return true;
}

}  // namespace pv

#define PV_CONCAT_(a, b) a##b
#define PV_CONCAT(a, b) PV_CONCAT_(a, b)

// Registers component type T under its own name; the block that follows fills `t`.
#define PV_COMPONENT(T) PV_COMPONENT_NAMED(T, #T)
#define PV_COMPONENT_NAMED(T, NAME)                                                              \
    static void PV_CONCAT(pvFill_, T)(::pv::TypeBuilder<T> & t);                                 \
    [[maybe_unused]] static const bool PV_CONCAT(pvRegistered_, T) =                             \
        ::pv::registerComponent<T>(NAME, &PV_CONCAT(pvFill_, T));                                \
    static void PV_CONCAT(pvFill_, T)([[maybe_unused]] ::pv::TypeBuilder<T> & t)
