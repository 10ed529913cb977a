#pragma once
// Draws a mesh with a material. `sharedMaterial` is the asset (changing it changes every renderer
// that uses it); `material()` gives this renderer its own copy the first time it is asked, and
// from then on changes to it show on this object only.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"

namespace pv {

class MeshRenderer : public Component {
  public:
    MeshPtr mesh;
    MaterialPtr sharedMaterial;
    bool castShadows = true;

    // This renderer's own material, made from the shared one on first use.
    MaterialPtr material();
    void setMaterial(MaterialPtr m) { sharedMaterial = std::move(m); }
    bool hasOwnMaterial() const { return own_ && own_ == sharedMaterial; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class RenderSystem;
    MaterialPtr own_;
    int slot_ = -1;
};

}  // namespace pv
