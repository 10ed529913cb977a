#pragma once
// The render settings behind each engine quality level (0 "Very Low" .. 5 "Ultra"; the game offers
// 1, 2 and 3). Everything here changes what is drawn or how much it costs.
namespace pv {

struct RenderQuality {
    const char* name = "Medium";
    bool shadows = true;
    int shadowMapSize = 1024;   // texels per side
    bool softShadows = false;   // 4-tap filtered shadow edges
    int msaaSamples = 0;        // 0: no multisampling
    float drawDistance = 320;   // far clip and fog end limit, metres
    int particleBudget = 384;   // particles drawn at most per frame
    float renderScale = 1.0f;   // 3D scene resolution relative to the window
    // Merged blocks and loose meshes further than this (metres, nearest point) draw the far
    // versions of the meshes that have one (trees, street lights, cars, people, barriers, round
    // primitives); 0: always the full ones.
    float farDetailFrom = 90;
    // Mesh textures blend between their two nearest mip levels; off, each pixel reads the nearest
    // level only (half the texel reads, which a software driver pays per pixel).
    bool trilinear = false;
};

inline constexpr int kQualityLevelCount = 6;
// Levels outside 0..5 are clamped to the nearest one.
const RenderQuality& renderQualityFor(int level);

}  // namespace pv
