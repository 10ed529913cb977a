/*
 * Reads, writes, checks and runs the bindings that link a widget's event to an operation on a
 * scene object. Decoding looks the operation up in the type registry to learn its argument kind,
 * so a wrong name or argument fails at load. A binding keeps names rather than a component
 * pointer, and invoke() therefore finds the component on the target again at each call. problem()
 * makes similar checks without calling anything.
 */
#include "engine/core/Binding.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace pv {

namespace {
// This pair names no real component, so decode(), problem() and invoke() each test for it before
// any component lookup.
bool builtin(const std::string& component, const std::string& op) {
    return component == "SceneObject" && op == "SetActive";
}

// Kinds are not converted, except that a Float accepts a whole number: 3 is fine for a Float, but
// 3.0 is refused for an Int.
OpArg argFromJson(const nlohmann::json& j, ArgKind kind) {
    switch (kind) {
        case ArgKind::Int:
            // Unsigned values are compared as unsigned, because a huge one read as signed could
            // wrap into range: 18446744073709551615 would turn into -1 and pass.
            if (!j.is_number_integer() || (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ull
                                                                   : (j.get<long long>() < -2147483648ll ||
                                                                      j.get<long long>() > 2147483647ll)))
                throw EngineError("argument must be a 32-bit integer, got " + j.dump());
            return OpArg::ofInt(j.get<int>());
        case ArgKind::Float:
            if (!j.is_number()) throw EngineError("argument must be a number, got " + j.dump());
            return OpArg::ofFloat(j.get<float>());
        case ArgKind::Bool:
            if (!j.is_boolean()) throw EngineError("argument must be true or false, got " + j.dump());
            return OpArg::ofBool(j.get<bool>());
        case ArgKind::String:
            if (!j.is_string()) throw EngineError("argument must be a string, got " + j.dump());
            return OpArg::ofString(j.get<std::string>());
        // Reached only when the scene gives an "arg", so a superfluous argument is an error rather
        // than ignored.
        case ArgKind::None: throw EngineError("the operation takes no argument");
    }
    return {};
}
}  // namespace

// A throw can leave b partly filled; the array decoder adds an element only after this returns.
void FieldCodec<Binding>::decode(const nlohmann::json& j, Binding& b, FieldContext& ctx) {
    if (!j.is_object()) throw EngineError("expected a binding object, got " + j.dump());
    for (const char* key : {"target", "component", "op"})
        if (!j.contains(key) || !j[key].is_string())
            throw EngineError(std::string("binding needs a \"") + key + "\" string");
    b.targetPath = j["target"].get<std::string>();
    b.component = j["component"].get<std::string>();
    b.op = j["op"].get<std::string>();
    ArgKind kind = ArgKind::None;
    if (builtin(b.component, b.op)) {
        kind = ArgKind::Bool;
    } else {
        // Only the type is checked here. Whether the target really carries such a component is
        // left to problem() and invoke().
        const TypeInfo* t = TypeRegistry::instance().find(b.component);
        if (!t) throw EngineError("unknown component type \"" + b.component + "\"");
        const OpInfo* op = TypeRegistry::instance().op(t, b.op);
        if (!op) throw EngineError("component " + b.component + " has no operation \"" + b.op + "\"");
        kind = op->arg;
    }
    b.hasArg = j.contains("arg");
    // Even without a fixed argument the kind is recorded, as invoke() compares it with the kind of
    // the widget's value.
    if (b.hasArg) b.arg = argFromJson(j["arg"], kind);
    else b.arg.kind = kind;
    b.target = Ref<SceneObject>(ctx.resolveObject(b.targetPath));
}

nlohmann::json FieldCodec<Binding>::encode(const Binding& b) {
    // The live path follows an object that was renamed or moved; an unresolved target keeps the
    // path as written, so saving does not lose it.
    nlohmann::json j{{"target", b.target ? b.target->path() : b.targetPath}, {"component", b.component}, {"op", b.op}};
    // Written only when fixed in the scene, so a binding fed by its widget stays that way after a
    // save and reload.
    if (b.hasArg) {
        switch (b.arg.kind) {
            case ArgKind::Int: j["arg"] = b.arg.i; break;
            case ArgKind::Float: j["arg"] = b.arg.f; break;
            case ArgKind::Bool: j["arg"] = b.arg.b; break;
            case ArgKind::String: j["arg"] = b.arg.s; break;
            case ArgKind::None: break;
        }
    }
    return j;
}

// Returns the first problem found, going from target to type, operation and finally the component
// on that object, so each check can rely on those before it.
std::string Binding::problem() const {
    if (!target) return "target " + targetPath + " is missing";
    if (builtin(component, op)) return {};
    const TypeInfo* t = TypeRegistry::instance().find(component);
    if (!t) return "unknown component type " + component;
    if (!TypeRegistry::instance().op(t, op)) return component + " has no operation " + op;
    if (!target->getComponent(component)) return "no component " + component + " on " + target->path();
    return {};
}

// The lookups sit inside the guard along with the call, so a target or component that has since
// gone is handled like an error in the operation itself.
void Binding::invoke(Log& log, const OpArg* dynamicArg) const {
    guard(log, component, op.c_str(), [&] {
        SceneObject* o = target.require();
        OpArg a = arg;
        // A fixed argument wins. Otherwise the widget's value is taken only if the kinds match: a
        // toggle's Bool reaches SetActive, while a slider's Float is dropped and the default arg
        // is passed.
        if (!hasArg && a.kind != ArgKind::None && dynamicArg && dynamicArg->kind == a.kind) a = *dynamicArg;
        if (builtin(component, op)) {
            o->setActive(a.b);
            return;
        }
        Component* c = o->getComponent(component);
        if (!c) throw MissingReference("no component " + component + " on " + o->path());
        const OpInfo* info = TypeRegistry::instance().op(c->typeInfo(), op);
        if (!info) throw MissingReference(component + " has no operation " + op);
        info->call(*c, a);
    });
}

// Runs in list order, each binding under its own guard, so an engine error in one does not keep
// the next from running.
void invokeAll(const Bindings& bindings, Log& log, const OpArg* dynamicArg) {
    for (const Binding& b : bindings) b.invoke(log, dynamicArg);
}

}  // namespace pv
