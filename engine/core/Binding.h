#pragma once
// A UI event binding: call a registered operation of a component on a target object, with an
// optional argument fixed in the scene (a level number, a web address). In scene files:
//   {"target": "Canvas/LevelPanel", "component": "gui", "op": "SelectLevel", "arg": 3}
// The pseudo-component "SceneObject" offers "SetActive" (bool), as buttons often just show a panel.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

struct Binding {
    Ref<SceneObject> target;
    std::string targetPath;  // as written, for messages
    std::string component;
    std::string op;
    OpArg arg;
    bool hasArg = false;

    // Calls the operation, guarded; an argument passed by the widget (a toggle's or slider's new
    // value) is used when the binding has none of its own and the operation takes one.
    void invoke(Log& log, const OpArg* dynamicArg = nullptr) const;
    // Empty when fine, otherwise what is wrong ("no component gui on Canvas/Menu").
    std::string problem() const;
};

using Bindings = std::vector<Binding>;

template <>
struct FieldCodec<Binding> {
    static constexpr bool isReference = true;
    static std::string typeName() { return "binding"; }
    static void decode(const nlohmann::json& j, Binding& b, FieldContext& ctx);
    static nlohmann::json encode(const Binding& b);
    static void emptySlots(const Binding& b, const std::string& at, std::vector<std::string>& out) {
        if (!b.target) out.push_back(at + ".target");
    }
    static void problems(const Binding& b, const std::string& at, std::vector<std::string>& out) {
        if (!b.target) return;  // reported as an empty slot
        if (std::string p = b.problem(); !p.empty()) out.push_back(at + ": " + p);
    }
};

template <>
struct FieldCodec<Bindings> {
    static constexpr bool isReference = true;
    static std::string typeName() { return "bindings"; }
    static void decode(const nlohmann::json& j, Bindings& v, FieldContext& ctx) {
        if (!j.is_array()) throw EngineError("expected an array of bindings, got " + j.dump());
        v.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            Binding b;
            try {
                FieldCodec<Binding>::decode(j[i], b, ctx);
            } catch (const EngineError& e) {
                throw EngineError("[" + std::to_string(i) + "]: " + e.what());
            }
            v.push_back(std::move(b));
        }
    }
    static nlohmann::json encode(const Bindings& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const Binding& b : v) a.push_back(FieldCodec<Binding>::encode(b));
        return a;
    }
    static void emptySlots(const Bindings& v, const std::string& at, std::vector<std::string>& out) {
        for (size_t i = 0; i < v.size(); ++i)
            FieldCodec<Binding>::emptySlots(v[i], at + "[" + std::to_string(i) + "]", out);
    }
    static void problems(const Bindings& v, const std::string& at, std::vector<std::string>& out) {
        for (size_t i = 0; i < v.size(); ++i)
            FieldCodec<Binding>::problems(v[i], at + "[" + std::to_string(i) + "]", out);
    }
};

void invokeAll(const Bindings& bindings, Log& log, const OpArg* dynamicArg = nullptr);

}  // namespace pv
