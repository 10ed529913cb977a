// City pieces whose texture tiles with their size: "building" (a block of floors with a window
// texture), "road" (a straight piece with lane markings) and "junction" (a square of plain
// asphalt). They stand on y = 0; a road runs along z.
#include <cmath>
#include <memory>

#include "content/procedural/MeshBuild.h"
#include "content/procedural/Params.h"
#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

namespace pv::procedural {
namespace {

// Windows per texture tile in each direction (the "windows" texture is made with this many).
constexpr int kWindowsPerTile = 4;

TexturePtr texture(Params& p, const nlohmann::json& desc, const char* key) {
    try {
        return Assets::texture(desc);
    } catch (const EngineError& e) {
        p.fail(key, std::string("is bad: ") + e.what());
    }
}

MeshPtr finish(MeshBuilder& b, Params& p, TexturePtr tex) {
    p.finish();
    MeshData m = b.take(p.type());
    m.texture = std::move(tex);
    return std::make_shared<const MeshData>(std::move(m));
}

MeshPtr buildBuilding(const nlohmann::json& d) {
    Params p(d, "mesh");
    Vector3 size = p.vec3("size", {12, 18, 12});
    if (size.x < 1 || size.y < 1 || size.z < 1 || size.x > 500 || size.y > 500 || size.z > 500)
        p.fail("size", "needs each size between 1 and 500");
    float floor = p.number("floorHeight", 3.0f, 1.5f, 10.0f);
    float bay = p.number("bayWidth", 3.0f, 1.0f, 10.0f);
    nlohmann::json tex = {{"type", "windows"}, {"rows", kWindowsPerTile}, {"cols", kWindowsPerTile}};
    for (const char* k : {"wall", "glass", "lit"})
        if (const nlohmann::json* v = p.raw(k)) tex[k] = *v;
    if (const nlohmann::json* v = p.raw("litFraction")) tex["litFraction"] = *v;
    if (const nlohmann::json* v = p.raw("seed")) tex["seed"] = *v;
    TexturePtr windows = texture(p, tex, "wall");

    MeshBuilder b;
    float x = size.x * 0.5f, z = size.z * 0.5f, h = size.y;
    // Whole bays and floors per wall, so each wall starts and ends on a pier between windows.
    auto uvOf = [&](float width) {
        float bays = std::max(1.0f, std::round(width / bay));
        float floors = std::max(1.0f, std::round(h / floor));
        return Vector2{bays / kWindowsPerTile, floors / kWindowsPerTile};
    };
    Vector2 front = uvOf(size.x), side = uvOf(size.z);
    // Corners listed bottom-left first as seen from outside (from +z, the right hand is -x).
    b.quad({x, 0, z}, {x, h, z}, {-x, h, z}, {-x, 0, z}, {0, 0}, front);      // +z
    b.quad({-x, 0, -z}, {-x, h, -z}, {x, h, -z}, {x, 0, -z}, {0, 0}, front);  // -z
    b.quad({x, 0, -z}, {x, h, -z}, {x, h, z}, {x, 0, z}, {0, 0}, side);       // +x
    b.quad({-x, 0, z}, {-x, h, z}, {-x, h, -z}, {-x, 0, -z}, {0, 0}, side);   // -x
    // The roof samples a spot of plain wall between the windows of the texture's top-left cell.
    Vector2 wallSpot{0.02f, 0.995f};
    b.quad({-x, h, -z}, {-x, h, z}, {x, h, z}, {x, h, -z}, wallSpot, wallSpot);
    return finish(b, p, windows);
}

MeshPtr buildRoad(const nlohmann::json& d) {
    Params p(d, "mesh");
    float length = p.number("length", 20.0f, 0.5f, 2000.0f);
    float width = p.number("width", 8.0f, 1.0f, 100.0f);
    int lanes = p.integer("lanes", 2, 1, 8);
    // One texture tile is a square of the road's width with one dash in it.
    nlohmann::json tex = {{"type", "lanes"}, {"lanes", lanes}, {"dashes", 1}};
    for (const char* k : {"asphalt", "line", "centre", "seed"})
        if (const nlohmann::json* v = p.raw(k)) tex[k] = *v;
    TexturePtr marks = texture(p, tex, "asphalt");
    MeshBuilder b;
    float x = width * 0.5f, z = length * 0.5f;
    b.quad({-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {0, 0}, {1, length / width});
    return finish(b, p, marks);
}

MeshPtr buildJunction(const nlohmann::json& d) {
    Params p(d, "mesh");
    float size = p.number("size", 8.0f, 1.0f, 200.0f);
    nlohmann::json tex = {{"type", "asphalt"}};
    for (const char* k : {"asphalt", "seed"})
        if (const nlohmann::json* v = p.raw(k)) tex[k == std::string("asphalt") ? "color" : k] = *v;
    TexturePtr plain = texture(p, tex, "asphalt");
    MeshBuilder b;
    float h = size * 0.5f;
    float tiles = std::max(1.0f, std::round(size / 8.0f));
    b.quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 0}, {tiles, tiles});
    return finish(b, p, plain);
}

const bool cityRegs[] = {
    Assets::registerMesh("building", buildBuilding),
    Assets::registerMesh("road", buildRoad),
    Assets::registerMesh("junction", buildJunction),
};

}  // namespace
}  // namespace pv::procedural
