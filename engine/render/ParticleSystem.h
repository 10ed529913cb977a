#pragma once
// A CPU particle emitter (fire, water jets, fireworks, exhaust). It simulates in game time during
// update, so it stands still while the game is paused (timeScale 0) and while its object is
// hidden. Particles are kept in world space. Each play() restarts the seeded generator, so a run is
// the same every time.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace pv {

enum class ParticleShape { Cone, Sphere };
PV_ENUM_NAMES(ParticleShape, {"Cone", 0}, {"Sphere", 1})

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
};

template <>
struct FieldCodec<ParticleBurst> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "burst"; }
    // {"time": 0.5, "count": 30} or [time, count]
    static void decode(const nlohmann::json& j, ParticleBurst& v, FieldContext&);
    static nlohmann::json encode(const ParticleBurst& v) { return {{"time", v.time}, {"count", v.count}}; }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.5f;
    Color color = Color::white();
};

class ParticleSystem : public Component {
  public:
    // Main module
    float duration = 5;  // one cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    int maxParticles = 1000;  // live particles above it are removed at once (oldest first)
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};  // colour at the end of a particle's life (fades out by default)
    float endSize = -1;          // size at the end of life; negative keeps startSize
    float gravityModifier = 0;   // times (0, -9.81, 0)
    // Emission module
    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles per second
    Array<ParticleBurst> bursts;
    // Shape module
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;  // cone half-angle, degrees, about the object's forward (+z)
    float radius = 1;  // cone base / sphere radius
    int randomSeed = 1;

    void play();
    // Stops emitting; live particles run out their lifetime. `clear` also removes them.
    void stop(bool clear = false);
    void clear();
    // Emits n particles now (not above maxParticles).
    void emit(int n);
    // Started and not stopped; a system that does not loop stops by itself once its duration has
    // passed and its last particle has died.
    bool isPlaying() const { return playing_; }
    // Playing, emission enabled and, when not looping, within its duration.
    bool isEmitting() const;
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float playbackTime() const { return cycleTime_; }

    // Scene-file and button operations.
    void Play() { play(); }
    void Stop() { stop(false); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

    // One step of `dt` seconds (update uses the frame's scaled time).
    void simulate(float dt);

  private:
    friend class RenderSystem;
    void spawn();
    float random01();
    void enforceMax();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;  // stop() ends emission; play() starts it
    float cycleTime_ = 0;
    float emitAccumulator_ = 0;
    uint64_t rng_ = 0;
    int slot_ = -1;
};

}  // namespace pv
