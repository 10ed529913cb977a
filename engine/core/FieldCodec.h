#pragma once
// How each field type is read from scene data (JSON) and written back as text. References are
// object paths, resolved by the loader once every object of the file exists.
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace pv {

// What a field decoder needs from the loader.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object at a path of the scene being loaded; throws EngineError when there is none.
    virtual SceneObject* resolveObject(const std::string& path) = 0;
};

using EnumTable = std::vector<std::pair<const char*, int>>;
// Enum types declare their names next to them:  PV_ENUM_NAMES(BannerType, {"NormalBanner", 0}, ...)
#define PV_ENUM_NAMES(E, ...)                                   \
    inline const ::pv::EnumTable& pvEnumNames(E*) {             \
        static const ::pv::EnumTable t{__VA_ARGS__};            \
        return t;                                               \
    }

namespace detail {
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { pvEnumNames(static_cast<E*>(nullptr)); };

// Out of line (TypeRegistry.cpp): the JSON text of `j` is written there once, not by every file
// that declares a field (less to compile in each).
[[noreturn]] void typeError(const char* want, const nlohmann::json& j);
[[noreturn]] void enumError(const EnumTable& names, const nlohmann::json& j);
inline float number(const nlohmann::json& j) {
    if (!j.is_number()) typeError("a number", j);
    return j.get<float>();
}
}  // namespace detail

template <class V, class Enable = void>
struct FieldCodec;

namespace detail {
// Codecs of values that can be wrong in ways the validator reports (a binding to an operation or
// component that is not there) offer problems(value, at, out): "at: what is wrong" lines.
template <class V>
concept HasProblems = requires(const V& v, std::vector<std::string>& out) {
    FieldCodec<V>::problems(v, std::string(), out);
};
// Codecs whose values name pure data that may be made ahead of a load on another thread (assets)
// offer prepare(json).
template <class V>
concept HasPrepare = requires(const nlohmann::json& j) { FieldCodec<V>::prepare(j); };
}  // namespace detail

template <>
struct FieldCodec<int> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "int"; }
    static void decode(const nlohmann::json& j, int& v, FieldContext&) {
        if (!j.is_number_integer()) detail::typeError("an integer", j);
        // Out of range would wrap silently into a different value.
        if (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ull
                                   : (j.get<long long>() < -2147483648ll || j.get<long long>() > 2147483647ll))
            detail::typeError("a 32-bit integer", j);
        v = j.get<int>();
    }
    static nlohmann::json encode(int v) { return v; }
};
template <>
struct FieldCodec<float> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "float"; }
    static void decode(const nlohmann::json& j, float& v, FieldContext&) { v = detail::number(j); }
    static nlohmann::json encode(float v) { return v; }
};
template <>
struct FieldCodec<bool> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "bool"; }
    static void decode(const nlohmann::json& j, bool& v, FieldContext&) {
        if (!j.is_boolean()) detail::typeError("true or false", j);
        v = j.get<bool>();
    }
    static nlohmann::json encode(bool v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "string"; }
    static void decode(const nlohmann::json& j, std::string& v, FieldContext&) {
        if (!j.is_string()) detail::typeError("a string", j);
        v = j.get<std::string>();
    }
    static nlohmann::json encode(const std::string& v) { return v; }
};
template <>
struct FieldCodec<Vector2> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "Vector2"; }
    static void decode(const nlohmann::json& j, Vector2& v, FieldContext&) {
        if (!j.is_array() || j.size() != 2) detail::typeError("[x, y]", j);
        v = {detail::number(j[0]), detail::number(j[1])};
    }
    static nlohmann::json encode(Vector2 v) { return {v.x, v.y}; }
};
template <>
struct FieldCodec<Vector3> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "Vector3"; }
    static void decode(const nlohmann::json& j, Vector3& v, FieldContext&) {
        if (!j.is_array() || j.size() != 3) detail::typeError("[x, y, z]", j);
        v = {detail::number(j[0]), detail::number(j[1]), detail::number(j[2])};
    }
    static nlohmann::json encode(Vector3 v) { return {v.x, v.y, v.z}; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "rotation"; }
    static void decode(const nlohmann::json& j, Quaternion& v, FieldContext&) {
        if (!j.is_array() || j.size() != 3) detail::typeError("Euler angles [x, y, z]", j);
        v = Quaternion::euler(detail::number(j[0]), detail::number(j[1]), detail::number(j[2]));
    }
    static nlohmann::json encode(Quaternion q) {
        Vector3 e = q.eulerAngles();
        return {e.x, e.y, e.z};
    }
};
// Colours: "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
template <>
struct FieldCodec<Color> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "Color"; }
    static void decode(const nlohmann::json& j, Color& v, FieldContext&) {
        if (j.is_string()) {
            if (!Color::fromHex(j.get<std::string>(), v)) detail::typeError("a colour \"#rrggbb\"", j);
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::typeError("a colour", j);
        v = {detail::number(j[0]), detail::number(j[1]), detail::number(j[2]),
             j.size() == 4 ? detail::number(j[3]) : 1.0f};
    }
    static nlohmann::json encode(Color c) { return {c.r, c.g, c.b, c.a}; }
};

template <detail::NamedEnum E>
struct FieldCodec<E> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "enum"; }
    static void decode(const nlohmann::json& j, E& v, FieldContext&) {
        const EnumTable& t = pvEnumNames(static_cast<E*>(nullptr));
        if (j.is_string()) {
            for (const auto& [n, val] : t)
                if (j.get<std::string>() == n) {
                    v = static_cast<E>(val);
                    return;
                }
        }
        detail::enumError(t, j);
    }
    static nlohmann::json encode(E v) {
        for (const auto& [n, val] : pvEnumNames(static_cast<E*>(nullptr)))
            if (val == static_cast<int>(v)) return n;
        return static_cast<int>(v);
    }
};

// References: null, or the path of an object in the same scene. A component reference takes the
// first component of that type on the object.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool isReference = true;
    static std::string typeName() {
        if constexpr (std::is_same_v<T, SceneObject>) return "ref SceneObject";
        else if constexpr (std::is_same_v<T, Transform>) return "ref Transform";
        else return "ref component";
    }
    static void decode(const nlohmann::json& j, Ref<T>& v, FieldContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) detail::typeError("an object path or null", j);
        SceneObject* o = ctx.resolveObject(j.get<std::string>());
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = Ref<T>(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            v = Ref<T>(&o->transform());
        } else {
            T* c = o->getComponent<T>();
            if (!c) throw EngineError("object \"" + j.get<std::string>() + "\" has no component of the field's type");
            v = Ref<T>(c);
        }
    }
    static nlohmann::json encode(const Ref<T>& v) {
        T* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) return p->path();
        else return p->gameObject().path();
    }
    static void emptySlots(const Ref<T>& v, const std::string& at, std::vector<std::string>& out) {
        if (!v) out.push_back(at);
    }
};

template <class V>
struct FieldCodec<Array<V>> {
    static constexpr bool isReference = FieldCodec<V>::isReference;
    static std::string typeName() { return "array of " + FieldCodec<V>::typeName(); }
    static void decode(const nlohmann::json& j, Array<V>& v, FieldContext& ctx) {
        if (!j.is_array()) detail::typeError("an array", j);
        v.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            V item{};
            try {
                FieldCodec<V>::decode(j[i], item, ctx);
            } catch (const EngineError& e) {
                throw EngineError("[" + std::to_string(i) + "]: " + e.what());
            }
            v.push_back(std::move(item));
        }
    }
    static nlohmann::json encode(const Array<V>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const V& item : v) a.push_back(FieldCodec<V>::encode(item));
        return a;
    }
    static void emptySlots(const Array<V>& v, const std::string& at, std::vector<std::string>& out) {
        if constexpr (FieldCodec<V>::isReference)
            for (size_t i = 0; i < v.size(); ++i)
                FieldCodec<V>::emptySlots(v.vec()[i], at + "[" + std::to_string(i) + "]", out);
    }
    static void problems(const Array<V>& v, const std::string& at, std::vector<std::string>& out) {
        if constexpr (detail::HasProblems<V>)
            for (size_t i = 0; i < v.size(); ++i)
                FieldCodec<V>::problems(v.vec()[i], at + "[" + std::to_string(i) + "]", out);
    }
};

// Procedural assets by description (see Assets.h).
template <class P, P (*Lookup)(const nlohmann::json&)>
struct AssetCodec {
    static constexpr bool isReference = false;
    static std::string typeName() { return "asset"; }
    static void decode(const nlohmann::json& j, P& v, FieldContext&) { v = j.is_null() ? nullptr : Lookup(j); }
    static nlohmann::json encode(const P& v) { return v ? nlohmann::json(v->name) : nlohmann::json(nullptr); }
    // Makes the asset into the cache, so that the decode finds it; a bad description is left for it.
    static void prepare(const nlohmann::json& j) {
        if (j.is_null()) return;
        try {
            Lookup(j);
        } catch (const std::exception&) {
        }
    }
};
template <>
struct FieldCodec<MeshPtr> : AssetCodec<MeshPtr, &Assets::mesh> {};
template <>
struct FieldCodec<TexturePtr> : AssetCodec<TexturePtr, &Assets::texture> {};
template <>
struct FieldCodec<AudioClipPtr> : AssetCodec<AudioClipPtr, &Assets::sound> {};

// Text form of a field value for the headless runner's `expect field` (ints as ints, floats in
// their shortest form, bools as true/false, strings as they are).
std::string fieldText(const nlohmann::json& value);

}  // namespace pv
