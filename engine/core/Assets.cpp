#include "engine/core/Assets.h"

#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "engine/core/Errors.h"

namespace pv {

namespace {
template <class Ptr>
struct Kind {
    std::map<std::string, std::function<Ptr(const nlohmann::json&)>> factories;
    std::map<std::string, Ptr> cache;
    // The same assets by the description as written (before the type key is made "type"): a
    // scene names the same few meshes thousands of times, and this skips the copy and rewrite.
    std::unordered_map<std::string, Ptr> asWritten;
};
struct AllKinds {
    std::recursive_mutex mutex;
    Kind<MeshPtr> meshes;
    Kind<TexturePtr> textures;
    Kind<AudioClipPtr> sounds;
    std::shared_ptr<TextureStore> textureStore;
};
AllKinds& all() {
    static AllKinds a;
    return a;
}

// Scene files may name the type under the kind's own key: {"mesh": "box"}, {"model": "bus"},
// {"texture": "stripes"}, {"sound": "horn"} mean the same as {"type": ...}.
void aliasType(nlohmann::json& desc, const char* what) {
    if (!desc.is_object() || desc.contains("type")) return;
    for (const char* key : {what, std::string(what) == "mesh" ? "model" : what}) {
        auto it = desc.find(key);
        if (it != desc.end() && it->is_string()) {
            nlohmann::json type = *it;
            desc.erase(key);
            desc["type"] = type;
            return;
        }
    }
}

// A texture still to be painted looks in the store first and leaves its pixels there once painted.
// It was made just now by its factory, so nothing else holds it yet.
void keepPainted(const TexturePtr& t, const std::string& description) {
    std::shared_ptr<TextureStore> store = all().textureStore;
    if (!store || !t->painter) return;
    auto& made = const_cast<TextureData&>(*t);
    made.painter = [store, description, w = t->width, h = t->height,
                    paint = std::move(made.painter)](std::vector<uint8_t>& rgba) {
        if (store->load(description, w, h, rgba)) return;
        paint(rgba);
        store->save(description, w, h, rgba);
    };
}

// An asset is made outside the lock, so that threads making assets ahead of a load (see
// FieldInfo::prepare) and the main thread's load do not wait on each other; when two make the
// same one, the first into the cache is the one everybody gets.
template <class Ptr>
Ptr lookup(Kind<Ptr>& k, const nlohmann::json& descIn, const char* what) {
    std::string written = descIn.dump();
    {
        std::lock_guard lock(all().mutex);
        if (auto it = k.asWritten.find(written); it != k.asWritten.end()) return it->second;
    }
    nlohmann::json desc = descIn.is_string() ? nlohmann::json{{"type", descIn}} : descIn;
    aliasType(desc, what);
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
        throw EngineError(std::string(what) + " description needs a \"type\" string: " + descIn.dump());
    std::string key = desc.dump();
    std::function<Ptr(const nlohmann::json&)> factory;
    {
        std::lock_guard lock(all().mutex);
        if (auto it = k.cache.find(key); it != k.cache.end()) return k.asWritten[std::move(written)] = it->second;
        std::string type = desc["type"];
        auto f = k.factories.find(type);
        if (f == k.factories.end()) throw EngineError(std::string("unknown ") + what + " type \"" + type + "\"");
        factory = f->second;
    }
    Ptr p;
    try {
        p = factory(desc);
    } catch (const nlohmann::json::exception& e) {
        throw EngineError(std::string("bad ") + what + " description " + key + ": " + e.what());
    }
    if (!p) throw EngineError(std::string("bad ") + what + " description " + key);
    std::lock_guard lock(all().mutex);
    if (auto it = k.cache.find(key); it != k.cache.end()) return k.asWritten[std::move(written)] = it->second;
    if constexpr (std::is_same_v<Ptr, TexturePtr>) keepPainted(p, key);
    k.cache[key] = p;
    k.asWritten[std::move(written)] = p;
    return p;
}
}  // namespace

bool Assets::registerMesh(const std::string& t, MeshFactory f) {
    std::lock_guard lock(all().mutex);
    all().meshes.factories[t] = std::move(f);
    return true;
}
bool Assets::registerTexture(const std::string& t, TextureFactory f) {
    std::lock_guard lock(all().mutex);
    all().textures.factories[t] = std::move(f);
    return true;
}
bool Assets::registerSound(const std::string& t, SoundFactory f) {
    std::lock_guard lock(all().mutex);
    all().sounds.factories[t] = std::move(f);
    return true;
}
MeshPtr Assets::mesh(const nlohmann::json& d) { return lookup(all().meshes, d, "mesh"); }
TexturePtr Assets::texture(const nlohmann::json& d) { return lookup(all().textures, d, "texture"); }
AudioClipPtr Assets::sound(const nlohmann::json& d) { return lookup(all().sounds, d, "sound"); }
bool Assets::hasMeshType(const std::string& t) { return all().meshes.factories.count(t) > 0; }
bool Assets::hasTextureType(const std::string& t) { return all().textures.factories.count(t) > 0; }
bool Assets::hasSoundType(const std::string& t) { return all().sounds.factories.count(t) > 0; }
void Assets::setTextureStore(std::shared_ptr<TextureStore> store) {
    std::lock_guard lock(all().mutex);
    all().textureStore = std::move(store);
}
void Assets::clearCache() {
    std::lock_guard lock(all().mutex);
    all().meshes.cache.clear();
    all().textures.cache.clear();
    all().sounds.cache.clear();
    all().meshes.asWritten.clear();
    all().textures.asWritten.clear();
    all().sounds.asWritten.clear();
}

}  // namespace pv
