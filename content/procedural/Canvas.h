#pragma once
// A float RGBA image to paint procedural textures into, and signed-distance shapes for sprites and
// icons (negative inside). Shapes are drawn with one pixel of coverage ramp, which antialiases their
// edges and gives sprites a true alpha mask.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextureData.h"

namespace pv::procedural {

// A channel in 0..1 as a byte, rounded half away from zero as lround rounds (the sum of one of
// these non-negative floats and 0.5 is exact in double), without a library call per channel.
// NaN gives 0.
inline uint8_t channelByte(float f) {
    float c = Mathf::clamp01(f);
    if (!(c == c)) return 0;
    return uint8_t(int(double(c * 255.0f) + 0.5));
}

class Image {
  public:
    Image(int w, int h, Color fill = Color::clear()) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Color& at(int x, int y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    // Calls f(x, y, u, v) for every pixel; u right and v up, both through pixel centres in 0..1.
    template <class F>
    void each(F&& f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                f(x, y, (float(x) + 0.5f) / float(w_), 1.0f - (float(y) + 0.5f) / float(h_));
    }
    // RGBA8 bytes, row 0 at the top.
    void writeBytes(std::vector<uint8_t>& out) const {
        out.resize(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            out[i * 4 + 0] = channelByte(px_[i].r);
            out[i * 4 + 1] = channelByte(px_[i].g);
            out[i * 4 + 2] = channelByte(px_[i].b);
            out[i * 4 + 3] = channelByte(px_[i].a);
        }
    }
    TexturePtr toTexture(const std::string& name, bool repeat) const {
        auto t = std::make_shared<TextureData>();
        t->name = name;
        t->width = w_;
        t->height = h_;
        t->repeat = repeat;
        writeBytes(t->rgba);
        return t;
    }

  private:
    int w_, h_;
    std::vector<Color> px_;
};

// A texture whose size is known now and whose pixels `paint` makes the first time something
// reads them (a run that never draws or hit-tests it never pays).
inline TexturePtr lazyTexture(const std::string& name, int w, int h, bool repeat,
                              std::function<void(Image&)> paint, bool fits16Bit = false,
                              bool dither16Bit = false) {
    auto t = std::make_shared<TextureData>();
    t->name = name;
    t->fits16Bit = fits16Bit, t->dither16Bit = dither16Bit;
    t->width = w;
    t->height = h;
    t->repeat = repeat;
    t->painter = [w, h, paint = std::move(paint)](std::vector<uint8_t>& rgba) {
        Image img(w, h);
        paint(img);
        img.writeBytes(rgba);
    };
    return t;
}

inline Color shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// Straight-alpha "over".
inline Color over(Color dst, Color src, float coverage) {
    float a = src.a * coverage;
    float outA = a + dst.a * (1 - a);
    if (outA <= 0) return Color::clear();
    auto ch = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / outA; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), outA};
}
// Coverage of a shape at distance d (in pixels) from its edge.
inline float coverage(float dPixels) {
    return Mathf::clamp01(0.5f - dPixels);
}

namespace sdf {
inline float circle(Vector2 p, Vector2 c, float r) {
    return (p - c).magnitude() - r;
}
inline float box(Vector2 p, Vector2 c, Vector2 half, float round = 0) {
    Vector2 q{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
    Vector2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return m.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - round;
}
// A line from a to b with round ends, thickness 2r.
inline float segment(Vector2 p, Vector2 a, Vector2 b, float r) {
    Vector2 pa = p - a, ba = b - a;
    float h = Mathf::clamp01(Vector2::dot(pa, ba) / std::max(Vector2::dot(ba, ba), 1e-12f));
    return (pa - ba * h).magnitude() - r;
}
// Any simple polygon, either winding.
inline float polygon(Vector2 p, const std::vector<Vector2>& v) {
    float d = Vector2::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * Mathf::clamp01(Vector2::dot(w, e) / Vector2::dot(e, e));
        d = std::min(d, Vector2::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
inline float ring(Vector2 p, Vector2 c, float r, float halfThickness) {
    return std::fabs((p - c).magnitude() - r) - halfThickness;
}
// Part of a ring from angle a0 to a1 (degrees, counter-clockwise from +x) with round ends.
inline float arc(Vector2 p, Vector2 c, float r, float halfThickness, float a0, float a1) {
    Vector2 d = p - c;
    float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    float span = a1 - a0;
    float rel = a - a0;
    rel -= 360.0f * std::floor(rel / 360.0f);
    if (rel <= span) return ring(p, c, r, halfThickness);
    Vector2 e0{c.x + r * std::cos(a0 * Mathf::Deg2Rad), c.y + r * std::sin(a0 * Mathf::Deg2Rad)};
    Vector2 e1{c.x + r * std::cos(a1 * Mathf::Deg2Rad), c.y + r * std::sin(a1 * Mathf::Deg2Rad)};
    return std::min((p - e0).magnitude(), (p - e1).magnitude()) - halfThickness;
}
inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float cut(float a, float b) {
    return std::max(a, -b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}
inline Vector2 rotate(Vector2 p, float deg) {
    float c = std::cos(deg * Mathf::Deg2Rad), s = std::sin(deg * Mathf::Deg2Rad);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
}  // namespace sdf

}  // namespace pv::procedural
