#pragma once
// Collects what the frame shows after lateUpdate: enabled cameras, mesh renderers on shown objects
// (poses interpolated between physics steps when a PoseProvider is set), live particles, the sun
// and the scene's ambient light and fog. Its lists are kept up to date by the components'
// onEnable/onDisable, so a frame walks only what is drawn and reuses the frame's vectors.
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

namespace pv {

class Engine;
class Camera;
class MeshRenderer;
class Light;
class RenderSettings;
class ParticleSystem;
class PoseProvider;
class Transform;
struct RenderFrame;

class RenderSystem : public EngineSystem {
  public:
    explicit RenderSystem(Engine& engine) : engine_(engine) {}
    int order() const override { return 100; }
    void postLateUpdate() override;

    // The physics system sets itself here while it runs; null draws transforms as they are.
    void setPoseProvider(const PoseProvider* p) { poses_ = p; }
    const PoseProvider* poseProvider() const { return poses_; }

    // Fills `out` (its draw lists are cleared first, their storage kept).
    void collect(RenderFrame& out);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // World matrix to draw a transform with (interpolated under a moving body).
    Matrix4 drawMatrix(const Transform& t) const;
    void drawPose(const Transform& t, Vector3& position, Quaternion& rotation) const;

    // Component bookkeeping (called from their onEnable/onDisable).
    void add(Camera& c);
    void remove(Camera& c);
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(Light& l);
    void remove(Light& l);
    void add(RenderSettings& s);
    void remove(RenderSettings& s);
    void add(ParticleSystem& p);
    void remove(ParticleSystem& p);

  private:
    Engine& engine_;
    const PoseProvider* poses_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<ParticleSystem*> particles_;
};

}  // namespace pv
