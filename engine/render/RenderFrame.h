#pragma once
// What one frame shows, as plain data. The engine fills it from the scene's cameras, renderers,
// lights, particles and canvases after lateUpdate; the desktop player draws it. Nothing here knows GL.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/render/TextureData.h"

namespace pv {

struct DrawMesh {
    MeshPtr mesh;
    Matrix4 world;           // object to world (interpolated between physics steps)
    Color color = Color::white();
    TexturePtr texture;      // may be null: colour only
    Vector2 textureScale{1, 1};
    bool castShadows = true;
    bool unlit = false;      // emissive things: lamps, water highlights, UI-like 3D signs
    int layer = 0;
};

struct DrawCamera {
    Vector3 position;
    Quaternion rotation;     // looks along rotation * forward
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f, farClip = 1000;
    int depth = 0;           // drawn in increasing depth
    bool clearColor = true;  // false: keep what earlier cameras drew (depth cleared only)
    Color background{0.45f, 0.62f, 0.85f, 1};
    // Normalised viewport (0..1, origin bottom-left), e.g. a mini-map in a corner.
    float vx = 0, vy = 0, vw = 1, vh = 1;
    uint32_t cullingMask = 0xffffffffu;  // layers drawn
    bool skybox = false;     // with clearColor: a sky gradient instead of the flat background
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units (orthographic only)
};

struct DrawLight {
    Vector3 direction{0.3f, -1.0f, 0.4f};  // the sun's travel direction
    Color color = Color::white();
    float intensity = 1.0f;
    bool shadows = true;
};

struct DrawParticle {
    Vector3 position;
    float size = 0.5f;
    Color color = Color::white();
};

// One UI element, in canvas pixels with the origin at the top-left of the window.
struct DrawUI {
    enum class Kind { Image, Text };
    enum class Fill { None, Horizontal, Vertical, Radial360 };
    Kind kind = Kind::Image;
    float x = 0, y = 0, w = 0, h = 0;  // window pixels
    float rotationDeg = 0;             // about the rect's pivot, clockwise on screen
    float pivotX = 0.5f, pivotY = 0.5f;
    Color color = Color::white();
    TexturePtr sprite;                 // null: solid rectangle
    Fill fill = Fill::None;
    float fillAmount = 1.0f;
    int fillOrigin = 0;                // Horizontal: 0 left 1 right; Vertical: 0 bottom 1 top; Radial: 0 bottom,1 right,2 top,3 left
    bool fillClockwise = true;
    // Above 0: the sprite's borders are drawn nine-sliced, this many window pixels per sprite pixel.
    float sliceScale = 0;
    // Text
    std::string text;
    float fontSize = 24;               // window pixels
    int align = 4;                     // 0..8: row-major from upper-left (4 = middle centre)
    bool bold = false;
};

struct RenderFrame {
    std::vector<DrawCamera> cameras;   // sorted by depth
    std::vector<DrawMesh> meshes;
    std::vector<DrawParticle> particles;
    DrawLight sun;
    Color ambient{0.45f, 0.45f, 0.5f, 1};
    bool fog = true;
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
    float fogStart = 120, fogEnd = 450;
    std::vector<DrawUI> ui;            // back to front
    int windowWidth = 1280, windowHeight = 720;
    void clear() {
        cameras.clear();
        meshes.clear();
        particles.clear();
        ui.clear();
    }
};

}  // namespace pv
