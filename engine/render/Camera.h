#pragma once
// A camera: what the player draws, in increasing depth. Several may be enabled at once (the main
// view, a mini-map in a corner).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace pv {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
PV_ENUM_NAMES(CameraClearFlags, {"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3})

// A normalised viewport rectangle, origin bottom-left.
struct ViewportRect {
    float x = 0, y = 0, w = 1, h = 1;
    bool operator==(const ViewportRect&) const = default;
};

template <>
struct FieldCodec<ViewportRect> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "rect"; }
    // [x, y, w, h] or {"x", "y", "w", "h"}
    static void decode(const nlohmann::json& j, ViewportRect& v, FieldContext&);
    static nlohmann::json encode(const ViewportRect& v) { return {v.x, v.y, v.w, v.h}; }
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    int depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
    float nearClip = 0.3f;
    float farClip = 1000;
    ViewportRect rect;
    int cullingMask = -1;  // bit per layer; -1 draws every layer
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The first enabled camera tagged "MainCamera", else the first enabled one (null when none).
    static Camera* main(Engine& engine);

  private:
    friend class RenderSystem;
    int slot_ = -1;
};

}  // namespace pv
