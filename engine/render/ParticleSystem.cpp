/*
 * Simulates particles on the CPU. Each update ages, moves and compacts the living ones, then walks
 * the elapsed time through the emission cycle, spawning from a rate and from timed bursts.
 * playing_ and emitting_ are separate, so a one-shot effect stops emitting at the end of its cycle
 * yet counts as playing until its last particle dies. The particle list stays in emission order,
 * which lets the cap drop the oldest from the front.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace pv {

void FieldCodec<ParticleBurst>::decode(const nlohmann::json& j, ParticleBurst& v, FieldContext&) {
    if (j.is_array() && j.size() == 2 && j[1].is_number_integer()) {
        v = {detail::number(j[0]), j[1].get<int>()};
        return;
    }
    if (j.is_object()) {
        ParticleBurst b;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "time")
                b.time = detail::number(it.value());
            else if (it.key() == "count" && it.value().is_number_integer())
                b.count = it.value().get<int>();
            else
                throw EngineError("bad burst key \"" + it.key() + "\" in " + j.dump());
        }
        v = b;
        return;
    }
    detail::typeError("a burst {\"time\", \"count\"}", j);
}

namespace {
// Limits only the memory reserved up front, not the particle count: with maxParticles 50000, play
// reserves 10000 and the vector grows beyond that when needed.
constexpr size_t kReserveCap = 10000;
constexpr float kGravity = 9.81f;
}  // namespace

float ParticleSystem::random01() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1)
    // and cannot round up to 1.
    return float(z >> 40) / float(1ull << 24);
}

void ParticleSystem::play() {
    // Does nothing in mid-emission. After a stop, or once a one-shot cycle has ended, it begins a
    // new cycle and leaves living particles in place. Reseeding makes each start draw the same
    // random sequence for the same randomSeed.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    emitAccumulator_ = 0;
    rng_ = uint64_t(uint32_t(randomSeed)) * 0x100000001B3ull + 0x84222325ull;
    particles_.reserve(std::min(size_t(std::max(maxParticles, 0)), kReserveCap));
}

void ParticleSystem::stop(bool clearToo) {
    // Without clearToo the living particles stay, and simulate goes on ageing and moving them
    // until they expire.
    playing_ = false;
    emitting_ = false;
    if (clearToo) clear();
}

void ParticleSystem::clear() {
    particles_.clear();
}

bool ParticleSystem::isEmitting() const {
    return playing_ && emitting_ && emissionEnabled;
}

void ParticleSystem::emit(int n) {
    // Particles over the cap are dropped, not postponed. A zero or negative n spawns nothing.
    for (int i = 0; i < n && int(particles_.size()) < maxParticles; ++i) spawn();
}

void ParticleSystem::spawn() {
    Vector3 localPos, dir;
    if (shape == ParticleShape::Sphere) {
        // Uniform direction; position inside the sphere along it.
        float zc = 2 * random01() - 1, a = 2 * Mathf::PI * random01();
        // A uniform z with a uniform angle gives uniform directions on a sphere. The max guards
        // the root against a slightly negative value from rounding.
        float s = std::sqrt(std::max(0.0f, 1 - zc * zc));
        dir = {s * std::cos(a), s * std::sin(a), zc};
        localPos = dir * (radius * random01());
    } else {
        // The root spreads start points evenly over the disc; without it half of them would fall
        // within half the radius, a quarter of the area.
        float a = 2 * Mathf::PI * random01(), r = radius * std::sqrt(random01());
        localPos = {r * std::cos(a), r * std::sin(a), 0};
        // Spread within the cone's half-angle about +z, tilted outward with the start point.
        float half = Mathf::clamp(angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
        float tilt = half * std::sqrt(random01());
        float b = 2 * Mathf::PI * random01();
        dir = {std::sin(tilt) * std::cos(b), std::sin(tilt) * std::sin(b), std::cos(tilt)};
    }
    // Position and rotation are read once, at spawn, and scale is not applied. An emitter that
    // moves later leaves its particles behind.
    const Transform& t = transform();
    Quaternion rot = t.rotation();
    Particle p;
    p.position = t.position() + rot * localPos;
    p.velocity = rot * dir * startSpeed;
    // Keeps the age / lifetime division in simulate away from zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::enforceMax() {
    size_t cap = size_t(std::max(maxParticles, 0));
    if (particles_.size() > cap)
        particles_.erase(particles_.begin(), particles_.begin() + long(particles_.size() - cap));
}

void ParticleSystem::simulate(float dt) {
    enforceMax();
    // Also rejects NaN. The cap above is applied first, so a lowered maxParticles takes effect
    // even while time stands still.
    if (!(dt > 0)) return;
    // Age and move what lives; keep emission order so the oldest stay at the front.
    Vector3 g{0, -kGravity * gravityModifier, 0};
    // A negative endSize means the size does not change over the lifetime.
    float endS = endSize < 0 ? startSize : endSize;
    // Survivors are compacted in place: w never passes i, so no unread particle is overwritten.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float k = p.age / p.lifetime;
        // Color and size are recomputed from the component's current fields, so editing those
        // changes living particles too. With startSize 2 and endSize 0, a quarter of the lifetime
        // gives 1.5.
        p.color = Color::lerp(startColor, endColor, k);
        p.size = startSize + (endS - startSize) * k;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (playing_ && emitting_) {
        float remaining = dt;
        // The lower bound keeps a zero duration from producing zero-length steps, which would
        // never use up the remaining time when looping.
        float cycle = std::max(duration, 0.01f);
        while (remaining > 0 && emitting_) {
            // Steps end at the cycle boundary: dt 2.5 with a looping duration of 1 runs as 1, 1
            // and 0.5, so each pass fires its own bursts.
            float step = std::min(remaining, cycle - cycleTime_);
            float t0 = cycleTime_, t1 = cycleTime_ + step;
            if (emissionEnabled) {
                // The fraction carries over to the next step: at rate 10 and steps of 0.25, the
                // first adds 2.5 and emits 2, the second reaches 3 and emits 3.
                emitAccumulator_ += rateOverTime * step;
                int n = int(emitAccumulator_);
                emitAccumulator_ -= float(n);
                emit(n);
                bool lastStep = t1 >= cycle;
                for (const ParticleBurst& b : bursts) {
                    // Steps are half-open so that a burst on a boundary fires once: with steps [0,
                    // 0.5) and [0.5, 1], a burst at 0.5 belongs to the second. The last step
                    // includes its end, which catches bursts at or clamped to the cycle's end.
                    float bt = Mathf::clamp(b.time, 0.0f, cycle);
                    if (bt >= t0 && (bt < t1 || (lastStep && bt <= t1))) emit(b.count);
                }
            }
            // The cycle advances even with emissionEnabled off, so bursts passed in that time are
            // skipped, not saved up.
            cycleTime_ = t1;
            remaining -= step;
            if (cycleTime_ >= cycle) {
                if (looping) {
                    cycleTime_ = 0;
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    if (playing_ && !emitting_ && !looping && particles_.empty()) playing_ = false;
}

void ParticleSystem::update() {
    simulate(time().deltaTime);
}

void ParticleSystem::onEnable() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
    // Disabling leaves playing_ and the cycle time alone, so a system still playing resumes where
    // it was; one that has finished starts again.
    if (playOnAwake && !playing_) play();
}
void ParticleSystem::onDisable() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}
void ParticleSystem::onDestroy() {
    onDisable();
}

PV_COMPONENT(ParticleSystem) {
    t.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("endSize", &ParticleSystem::endSize)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("angle", &ParticleSystem::angle)
        .field("radius", &ParticleSystem::radius)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop);
}

}  // namespace pv
