#pragma once
// Seeded generators for procedural content. Only these are used (never std distributions, whose
// output differs between standard libraries), so a description always gives the same bytes.
#include <cmath>
#include <cstdint>
#include <vector>

namespace pv::procedural {

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        // SplitMix64.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 40) / float(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // Uniform in [0, n).
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

  private:
    uint64_t state_;
};

// Hash of a lattice point to [0, 1).
inline float latticeValue(uint64_t seed, int x, int y) {
    uint64_t h = seed * 0x9E3779B97F4A7C15ull + uint64_t(uint32_t(x)) * 0xC2B2AE3D27D4EB4Full +
                 uint64_t(uint32_t(y)) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return float(h >> 40) / float(1ull << 24);
}

// Smooth value noise that tiles with the given period (in lattice cells), so world textures
// repeat without a seam. Result in [0, 1).
inline float tileNoise(uint64_t seed, float x, float y, int period) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto wrap = [period](int i) { return ((i % period) + period) % period; };
    auto v = [&](int ix, int iy) { return latticeValue(seed, wrap(ix), wrap(iy)); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    float b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// A few octaves of tileNoise over unit coordinates u, v in [0, 1); base cells per side.
inline float tileFractal(uint64_t seed, float u, float v, int base, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = base;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tileNoise(seed + uint64_t(o) * 7919u, u * float(period), v * float(period), period);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

// tileFractal with each octave's lattice hashed once up front: a texture asks for the same few
// hundred lattice points hundreds of thousands of times. Gives exactly tileFractal's values.
class TileFractal {
  public:
    TileFractal(uint64_t seed, int base, int octaves) {
        int period = base;
        for (int o = 0; o < octaves; ++o) {
            Octave oct{period, std::vector<float>(size_t(period) * size_t(period))};
            uint64_t s = seed + uint64_t(o) * 7919u;
            for (int y = 0; y < period; ++y)
                for (int x = 0; x < period; ++x)
                    oct.lattice[size_t(y) * size_t(period) + size_t(x)] = latticeValue(s, x, y);
            octaves_.push_back(std::move(oct));
            period *= 2;
        }
    }
    float operator()(float u, float v) const {
        float sum = 0, amp = 0.5f, norm = 0;
        for (const Octave& o : octaves_) {
            sum += amp * noise(o, u * float(o.period), v * float(o.period));
            norm += amp;
            amp *= 0.5f;
        }
        return sum / norm;
    }

  private:
    struct Octave {
        int period;
        std::vector<float> lattice;
    };
    // tileNoise over a hashed lattice.
    static float noise(const Octave& o, float x, float y) {
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - float(x0), fy = y - float(y0);
        int p = o.period;
        // Lattice indices are almost always within one period of the tile: no division for those.
        auto wrap = [p](int i) {
            if (i >= 0 && i < p) return i;
            if (i >= p && i < 2 * p) return i - p;
            if (i < 0 && i >= -p) return i + p;
            return ((i % p) + p) % p;
        };
        int xa = wrap(x0), xb = wrap(x0 + 1);
        const float* ra = &o.lattice[size_t(wrap(y0)) * size_t(p)];
        const float* rb = &o.lattice[size_t(wrap(y0 + 1)) * size_t(p)];
        float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        float a = ra[xa] + (ra[xb] - ra[xa]) * sx;
        float b = rb[xa] + (rb[xb] - rb[xa]) * sx;
        return a + (b - a) * sy;
    }
    std::vector<Octave> octaves_;
};

}  // namespace pv::procedural
