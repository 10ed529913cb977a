#pragma once
// Materials are shared assets: every renderer that names one draws with the same object, so a
// change to it shows on all of them. A renderer's own copy comes from MeshRenderer::material().
// Materials live for the whole run in the MaterialLibrary, by name; scene files name a material
// ("BusBody") or describe one inline ({"name": "BusBody", "color": "#d04020", "mainTexture": ...}).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/render/TextureData.h"

namespace pv {

class Material {
  public:
    Material() = default;
    explicit Material(std::string n) : name(std::move(n)) {}

    std::string name;
    Color color = Color::white();
    TexturePtr mainTexture;  // null: colour only (or the mesh's own atlas)
    Vector2 textureScale{1, 1};
    bool unlit = false;  // lamps, signs: drawn without lighting

    // A separate material with the same values, named "<name> (Instance)".
    std::shared_ptr<Material> clone() const;
};
using MaterialPtr = std::shared_ptr<Material>;

class MaterialLibrary {
  public:
    // The material of that name, or null.
    static MaterialPtr find(const std::string& name);
    // A name, or a description {"name", "color", "mainTexture", "textureScale", "unlit"}. A named
    // description makes the material the first time and returns the existing one after that, so a
    // paint applied to it lasts for the run; an unnamed one is cached by its text. Throws
    // EngineError on an unknown name or a bad description.
    static MaterialPtr get(const nlohmann::json& desc);
    // Makes (or returns the existing) material from a named description.
    static MaterialPtr define(const nlohmann::json& desc);
    static void add(MaterialPtr m);
    static std::vector<std::string> names();
    static void clear();
};

template <>
struct FieldCodec<MaterialPtr> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "material"; }
    static void decode(const nlohmann::json& j, MaterialPtr& v, FieldContext&) {
        v = j.is_null() ? nullptr : MaterialLibrary::get(j);
    }
    static nlohmann::json encode(const MaterialPtr& v) {
        return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

}  // namespace pv
