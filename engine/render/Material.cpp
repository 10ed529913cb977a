/*
 * Turns JSON descriptions into shared materials and keeps them in one process-wide library guarded
 * by a mutex. A string is looked up by name, a named description goes through define, and an
 * unnamed one is cached by its text. Building happens outside the lock, and the insert afterwards
 * settles which object everyone shares.
 */
#include "engine/render/Material.h"

#include <map>
#include <mutex>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

namespace pv {

std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

namespace {
struct Library {
    std::mutex mutex;
    std::map<std::string, MaterialPtr> named;
    std::map<std::string, MaterialPtr> anonymous;  // by description text
};
// A function-local static is constructed on first use, so the library also works when called
// during another file's static initialisation.
Library& lib() {
    static Library l;
    return l;
}

[[noreturn]] void bad(const nlohmann::json& d, const std::string& why) {
    throw EngineError("bad material " + d.dump() + ": " + why);
}

// Starts from Material's defaults and overrides only the keys present. It touches no library
// state, so it needs no lock; a bad value or unknown key throws before anything is stored.
MaterialPtr build(const nlohmann::json& d) {
    auto m = std::make_shared<Material>();
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "name") {
            if (!v.is_string() || v.get<std::string>().empty()) bad(d, "\"name\" must be a non-empty string");
            m->name = v.get<std::string>();
        } else if (k == "color") {
            bool ok = false;
            if (v.is_string())
                ok = Color::fromHex(v.get<std::string>(), m->color);
            else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                // All entries are checked before one is read. [1, 0.5, 0] passes and, having no
                // fourth entry, gets alpha 1.
                ok = true;
                for (const auto& e : v) ok = ok && e.is_number();
                if (ok)
                    m->color = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                v.size() == 4 ? v[3].get<float>() : 1.0f};
            }
            if (!ok) bad(d, "\"color\" must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
        } else if (k == "mainTexture") {
            // Rethrown through bad so that the message also shows which material asked for the
            // texture.
            try {
                m->mainTexture = v.is_null() ? nullptr : Assets::texture(v);
            } catch (const EngineError& e) {
                bad(d, std::string("\"mainTexture\": ") + e.what());
            }
        } else if (k == "textureScale") {
            if (v.is_number())
                m->textureScale = {v.get<float>(), v.get<float>()};
            else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
                m->textureScale = {v[0].get<float>(), v[1].get<float>()};
            else
                bad(d, "\"textureScale\" must be a number or [u, v]");
        } else if (k == "unlit") {
            if (!v.is_boolean()) bad(d, "\"unlit\" must be true or false");
            m->unlit = v.get<bool>();
        } else {
            bad(d, "unknown key \"" + k + "\"");
        }
    }
    return m;
}
}  // namespace

MaterialPtr MaterialLibrary::find(const std::string& name) {
    std::lock_guard lock(lib().mutex);
    auto it = lib().named.find(name);
    return it == lib().named.end() ? nullptr : it->second;
}

MaterialPtr MaterialLibrary::define(const nlohmann::json& d) {
    if (!d.is_object() || !d.contains("name")) bad(d, "a material definition needs a \"name\"");
    MaterialPtr fresh = build(d);  // validates even when the material exists already
    std::lock_guard lock(lib().mutex);
    // emplace leaves an existing entry alone, so the first definition of a name wins: a second one
    // with another color is validated, dropped, and the first material returned.
    auto [it, added] = lib().named.emplace(fresh->name, fresh);
    return it->second;
}

MaterialPtr MaterialLibrary::get(const nlohmann::json& d) {
    if (d.is_string()) {
        if (MaterialPtr m = find(d.get<std::string>())) return m;
        throw EngineError("unknown material \"" + d.get<std::string>() + "\"");
    }
    if (!d.is_object()) bad(d, "expected a material name or description");
    // find and define take the mutex themselves and it is not recursive, so get must not hold it
    // when calling them.
    if (d.contains("name")) return define(d);
    // The JSON library sorts object keys by default, so key order does not matter, but number
    // spelling does: 1 and 1.0 give different texts and hence two materials.
    std::string key = d.dump();
    {
        std::lock_guard lock(lib().mutex);
        if (auto it = lib().anonymous.find(key); it != lib().anonymous.end()) return it->second;
    }
    MaterialPtr m = build(d);
    m->name = "material";
    // Another thread may have stored the same key while this one was building; emplace then
    // returns that earlier material and m is dropped.
    std::lock_guard lock(lib().mutex);
    return lib().anonymous.emplace(key, m).first->second;
}

void MaterialLibrary::add(MaterialPtr m) {
    if (!m) return;
    std::lock_guard lock(lib().mutex);
    // Unlike define, this replaces an entry of the same name. Holders of the old material keep it.
    lib().named[m->name] = std::move(m);
}

std::vector<std::string> MaterialLibrary::names() {
    std::lock_guard lock(lib().mutex);
    std::vector<std::string> out;
    for (const auto& [n, _] : lib().named) out.push_back(n);
    return out;
}

void MaterialLibrary::clear() {
    std::lock_guard lock(lib().mutex);
    lib().named.clear();
    lib().anonymous.clear();
}

}  // namespace pv
