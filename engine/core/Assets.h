#pragma once
// Procedural assets by description. A description is a JSON object such as
// {"type": "box", "size": [2, 1, 4]}; content/ registers one factory per type, scene files name
// them, and equal descriptions share one cached asset.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/render/MeshData.h"
#include "engine/render/TextureData.h"

namespace pv {

// Somewhere to keep painted textures between runs, keyed by their description (see
// engine/platform/TextureFileCache.h). A store that fails only costs a repaint.
class TextureStore {
public:
    virtual ~TextureStore() = default;
    // Fills `rgba` (width * height * 4 bytes) with what was kept; false when nothing whole was.
    virtual bool load(const std::string& description, int width, int height, std::vector<uint8_t>& rgba) = 0;
    virtual void save(const std::string& description, int width, int height,
                      const std::vector<uint8_t>& rgba) = 0;
};

class Assets {
public:
    using MeshFactory = std::function<MeshPtr(const nlohmann::json&)>;
    using TextureFactory = std::function<TexturePtr(const nlohmann::json&)>;
    using SoundFactory = std::function<AudioClipPtr(const nlohmann::json&)>;

    // Registration (from static initialisers in content/). Returns true so it can seed a static.
    static bool registerMesh(const std::string& type, MeshFactory f);
    static bool registerTexture(const std::string& type, TextureFactory f);
    static bool registerSound(const std::string& type, SoundFactory f);

    // Lookup; throws EngineError naming the type when it is unknown or the factory rejects the
    // description. A bare string "box" is the same as {"type": "box"}.
    static MeshPtr mesh(const nlohmann::json& desc);
    static TexturePtr texture(const nlohmann::json& desc);
    static AudioClipPtr sound(const nlohmann::json& desc);

    static bool hasMeshType(const std::string& type);
    static bool hasTextureType(const std::string& type);
    static bool hasSoundType(const std::string& type);
    static void clearCache();

    // Textures painted from now on are first looked for in `store`, and kept there once painted
    // (nullptr: paint every time, the default).
    static void setTextureStore(std::shared_ptr<TextureStore> store);
};

}  // namespace pv
